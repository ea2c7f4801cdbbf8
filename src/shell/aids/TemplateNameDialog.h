// The "New Template" dialog of "Add to own templates": asks for a name and saves the
// selected script text as a template file.
//
// OK saves through the template manager: an empty name keeps the dialog open, an existing
// template is replaced only after the overwrite question, a missing template folder is
// offered for creation. The dialog closes only when the file was written. Its texts are
// fixed, as the dialog resource holds them.
#pragma once

#include <QDialog>

class QLineEdit;

namespace tovix::core {
class Template_Manager;
}

namespace tovix::shell {

class TemplateNameDialog : public QDialog
{
    Q_OBJECT
public:
    TemplateNameDialog(core::Template_Manager &templates, QString text, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    // What OK does: true when the template was saved (the dialog is then accepted).
    bool trySave();

private:
    core::Template_Manager &m_templates;
    QString m_text;
    QLineEdit *m_name = nullptr;
};

} // namespace tovix::shell
