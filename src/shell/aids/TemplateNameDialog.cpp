/*
 * Builds the name dialog and connects OK to trySave. trySave passes the name and text to the
 * template manager together with a DialogSaveUi. The manager decides when to ask about overwriting
 * or creating the folder and when to report an error, and DialogSaveUi answers with prompts
 * parented to the dialog. Only a Saved result accepts the dialog; any other result leaves it open
 * for another name.
 */
#include "shell/aids/TemplateNameDialog.h"

#include "core/TemplateFolder.h"
#include "core/UiText.h"
#include "shell/base/Prompts.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::shell {

namespace {

// Any answer other than Yes counts as a refusal, including closing a prompt.
class DialogSaveUi final : public core::TemplateSaveUi
{
public:
    explicit DialogSaveUi(QWidget *parent) : m_parent(parent) {}
    bool AskOverwrite() override
    {
        return showPrompt({m_parent, core::UiText(u"template_overwrite_title"),
                           core::UiText(u"template_overwrite_text"), PromptIcon::Question,
                           PromptButtons::YesNo}) == PromptAnswer::Yes;
    }
    bool AskCreateFolder(const QString &folder) override
    {
        QString text = core::UiText(u"template_folder_missing");
        // Every %s in the text is replaced by the folder path.
        text.replace(QStringLiteral("%s"), folder);
        return showPrompt({m_parent, {}, text, PromptIcon::Question, PromptButtons::YesNo}) ==
               PromptAnswer::Yes;
    }
    void ShowError(const QString &text) override
    {
        showPrompt({m_parent, {}, text, PromptIcon::Error, PromptButtons::Ok});
    }

private:
    QWidget *m_parent;
};

} // namespace

TemplateNameDialog::TemplateNameDialog(core::Template_Manager &templates, QString text,
                                       QWidget *parent)
    : QDialog(parent), m_templates(templates), m_text(std::move(text))
{
    setWindowTitle(QStringLiteral("New Template"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Please enter a name for the new template:"), this);
    auto *groupLayout = new QVBoxLayout(group);
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("templateName"));
    groupLayout->addWidget(m_name);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // As the default button, OK is also pressed by Return in the name field.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // accepted goes to trySave instead of accept, so OK closes the dialog only after a save.
    // Cancel still closes it at once.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { trySave(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TemplateNameDialog::trySave()
{
    // The callbacks exist only for this one Save call.
    DialogSaveUi ui(this);
    if (m_templates.Save(m_name->text(), m_text, ui) != core::TemplateSaveResult::Saved)
        return false;
    accept();
    return true;
}

} // namespace tovix::shell
