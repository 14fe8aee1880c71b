#pragma once
// Self-registration of handler families. A family lives in standin/handlers/<Family>.cpp:
//
//   STANDIN_HANDLER_FAMILY(Users)
//   {
//       router.add("/users/login", [](const RecordedRequest& request, ServiceContext& context) { … });
//   }
//
// The stand-in library is an object library, so every family's registration is linked in.

#include "standin/Router.h"

#include <vector>

namespace standin {

using FamilyRegistrar = void (*)(Router&, ServiceContext&);

class HandlerFamily {
public:
    HandlerFamily(const char* name, FamilyRegistrar registrar);
    // Every family's paths, registered into one router.
    static void RegisterAll(Router& router, ServiceContext& context);
    static std::vector<std::string> Names();
};

}  // namespace standin

#define STANDIN_HANDLER_FAMILY(Name)                                                              \
    static void RegisterFamily##Name(::standin::Router& router, ::standin::ServiceContext& context); \
    static const ::standin::HandlerFamily handlerFamily##Name(#Name, &RegisterFamily##Name);        \
    static void RegisterFamily##Name([[maybe_unused]] ::standin::Router& router,                   \
                                     [[maybe_unused]] ::standin::ServiceContext& context)
