// Opens the icon picker in its choose mode for a window of the runtime (the WYSIWYG
// request 11): the runtime's window gets the chosen icon later as command 2210. The icon
// picker implements it; the application hands it to the WYSIWYG feature.
#pragma once

#include "platform/WindowMessaging.h"

namespace tovix::shell {

class IconChooser
{
public:
    virtual ~IconChooser() = default;
    // Returns at once; the choice arrives at receiver later.
    virtual void ChooseIcon(platform::WindowHandle receiver) = 0;
};

} // namespace tovix::shell
