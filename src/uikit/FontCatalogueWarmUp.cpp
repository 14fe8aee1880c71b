#include "uikit/FontCatalogueWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace uikit {

// fontconfig's default configuration is set up once per process and safely from any thread; a
// second caller while it is loading gets the same configuration.
FontCatalogueWarmUp::FontCatalogueWarmUp()
    : m_loader([] { FcInit(); })
{
}

}  // namespace uikit
