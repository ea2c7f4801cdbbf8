// What may keep the main window from closing. The frame asks its guards in the order they
// were added (the application adds them): the first that says no keeps the window open, and
// every guard asked in that round hears how the round ended.
#pragma once

namespace tovix::shell {

class CloseGuard
{
public:
    virtual ~CloseGuard() = default;

    // Asked before the main window closes; false keeps it open (the user cancelled).
    virtual bool mayClose() = 0;
    // The round this guard was asked in is over: closes says whether the window goes.
    virtual void closeDecided(bool closes) { (void)closes; }
};

} // namespace tovix::shell
