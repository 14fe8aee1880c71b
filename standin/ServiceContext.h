#pragma once
// The state the handlers share: served files, the update service, the text messages sent and
// (with the demo data) the service's business data. Handlers receive it with every request; each member guards itself.
// changeLock keeps a change (and with a data folder its save) apart from everything else.

#include "standin/ChangeLock.h"
#include "standin/FileStore.h"
#include "standin/SmsOutbox.h"
#include "standin/StandinConfig.h"
#include "standin/UpdateServiceState.h"
#include "standin/model/ServiceModel.h"

namespace standin {

struct ServiceContext {
    explicit ServiceContext(StandinConfig startConfig) : config(std::move(startConfig)) {}

    const StandinConfig config;
    FileStore files;
    UpdateServiceState update;
    model::ServiceModel model;  // the business data (filled by DemoData.h with --demo)
    SmsOutbox sms;              // the SMS codes "sent", written to the log
    // Held exclusively by a request that changes something (until its change is kept, or undone
    // when it fails) and by every save; with a data folder also shared by a request that only
    // reads, so neither a read nor a save sees a change half made.
    ChangeLock changeLock;
};

}  // namespace standin
