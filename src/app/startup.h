// Start-up: the main window, the data module and the settings dialog, created in that
// order, and the program entry around them.
#pragma once

#include <QString>

namespace vumo
{

class TMnForm;
class TDataMod;
class TSetupForm;

class VumoSession
{
public:
    explicit VumoSession(const QString& programFolder);
    ~VumoSession();
    VumoSession(const VumoSession&) = delete;
    VumoSession& operator=(const VumoSession&) = delete;

    // Creates the main window (which checks Data and makes the working folders), the data
    // module and the settings dialog. False, after the user was told why, when start-up
    // must stop.
    bool start();

    TMnForm* form = nullptr;
    TDataMod* dm = nullptr;
    TSetupForm* setup = nullptr;

private:
    QString m_folder;
};

// The program entry of VumoOffice. "--create-data [DIR]" writes a fresh empty store.
int runVumoOffice(int argc, char** argv);

} // namespace vumo
