// The edit modes that features own and others ask: the WYSIWYG edit mode (the WYSIWYG
// feature sets it) and the open debugger (the debugger feature sets it). The editing aids,
// the icon picker and the screen elements read them. The application owns the one set of a
// window and hands it to each of them; both are off until their owner switches them on.
#pragma once

namespace tovix::shell {

class EditModes
{
public:
    bool wysiwyg() const { return m_wysiwyg; }
    bool debugging() const { return m_debugging; }
    void setWysiwyg(bool on) { m_wysiwyg = on; }
    void setDebugging(bool open) { m_debugging = open; }

private:
    bool m_wysiwyg = false;
    bool m_debugging = false;
};

} // namespace tovix::shell
