// Presets, the colouring switch and the rendered main window.
#include "ShellFixture.h"

#include "core/UiText.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditCommands.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ErrorMarks.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/RibbonBar.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QToolButton>

namespace tovix::shell::test {
namespace {

using language::ColourClass;

// Reads the foreground of the Scintilla style that styleOf maps the colour class to; Scintilla
// returns it packed as 0x00BBGGRR, so red sits in the low byte.
long styleFore(EditorView *v, ColourClass c)
{
    return v->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, styleOf(c));
}

// SCI_STYLEGETBOLD answers nonzero for a bold style; the comparison turns it into a bool.
bool styleBold(EditorView *v, ColourClass c)
{
    return v->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, styleOf(c)) != 0;
}

// Each preset is chosen by triggering its action, as a click on the ribbon would, and the test
// then checks the setting, the style of the open view and the label of the presets menu and its
// ribbon button.
TEST_F(EditorWindowTest, PresetSwitchRecoloursEveryViewAndNamesThePreset)
{
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    v->setText("Set V[a] 1");
    auto &commands = window->frame().commands();

    // The presentation preset is stored as preset number 1 in kColoringPreset.
    commands.action(cmd::PresetPresentation)->trigger();
    EXPECT_EQ(settings.number(core::setting::kColoringPreset), 1u);
    EXPECT_EQ(styleFore(v, ColourClass::Text), 0x000000);
    EXPECT_EQ(styleFore(v, ColourClass::Keyword), 0x0000ff); // pure red as 0x00BBGGRR
    EXPECT_TRUE(styleBold(v, ColourClass::Keyword));
    // After a switch, the menu action and its ribbon button both carry the localised name of the
    // chosen preset.
    EXPECT_EQ(commands.action(cmd::PresetsMenu)->text(), core::UiText(u"preset_presentation"));
    EXPECT_EQ(window->frame().ribbon()->buttonFor(cmd::PresetsMenu)->text(),
              core::UiText(u"preset_presentation"));

    commands.action(cmd::PresetStandard)->trigger();
    // The standard preset's Text colour is red 180, green 120, blue 120, packed as 180 | 120<<8 |
    // 120<<16 = 0x7878B4.
    EXPECT_EQ(styleFore(v, ColourClass::Text), 180 | (120 << 8) | (120 << 16));
    EXPECT_FALSE(styleBold(v, ColourClass::Keyword)) << "weight 400: not bold";

    // User colours come from the settings.
    settings.WriteSetting(core::setting::kColorKeyword, core::colorRef(1, 2, 3));
    // The user preset reads kColorKeyword at the moment it is applied, so the colour written just
    // before appears: colorRef(1, 2, 3) shows up as 1 | 2<<8 | 3<<16 = 0x030201.
    commands.action(cmd::PresetUserDefined)->trigger();
    EXPECT_EQ(styleFore(v, ColourClass::Keyword), 1 | (2 << 8) | (3 << 16));
    // Weight 700 makes every class bold: the views follow the setting, whoever writes it.
    settings.WriteSetting(core::setting::kFontWeight, 700u);
    // No action is triggered after the weight is written; the styles change only because the view
    // reacts to the setting itself.
    EXPECT_TRUE(styleBold(v, ColourClass::Text));
    EXPECT_TRUE(styleBold(v, ColourClass::String));
}

TEST_F(EditorWindowTest, ColouringSwitchOffReturnsToPlainAndOnRecolours)
{
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    v->setText("Set V[a] 1");
    // Position 0 is the S of "Set", so its style shows whether the keyword class is applied.
    auto styleAt0 = [&] { return int(v->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0)); };
    EXPECT_EQ(styleAt0(), styleOf(ColourClass::Keyword));
    // The Coloring action is a toggle; a second trigger turns colouring back on and the keyword
    // style returns.
    window->frame().commands().action(cmd::Coloring)->trigger();
    EXPECT_EQ(styleAt0(), styleOf(ColourClass::Plain));
    EXPECT_FALSE(window->frame().commands().action(cmd::Coloring)->isChecked());
    window->frame().commands().action(cmd::Coloring)->trigger();
    EXPECT_EQ(styleAt0(), styleOf(ColourClass::Keyword));
}

// Renders the window with a coloured script and error marks to a PNG in the build folder,
// for people to look at; checks that the keyword colour and the margin made it on screen.
TEST_F(EditorWindowTest, RendersTheMainWindowWithAColouredScript)
{
    ScriptSession *s = window->documents().newDocument();
    EditorView *v = s->primaryView();
    // The sample script comes from the test data folder, so it stays the same from run to run.
    QFile sample(QStringLiteral(TOVIX_TEST_DATA_DIR "/colouring/basic.txt"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    v->setText(QString::fromUtf8(sample.readAll()));
    v->errors().addCheckError({{}, "Keyword not found", "unknownword", 15});
    v->colouring().RecolourDocument();
    window->frame().ShowSyntaxMessage(core::UiText(u"syntaxerror_99"), StatusKind::ErrorsFound);
    window->frame().resize(1280, 800);
    QCoreApplication::processEvents();

    // The frame is grabbed after processEvents so the resize and the recolouring have been
    // painted.
    const QImage image = window->frame().grab().toImage();
    const QString folder = QStringLiteral(TOVIX_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/main-window.png")));

    int keywordPixels = 0;
    int marginPixels = 0;
    // Every pixel is visited, one by one, and counted against two colours.
    for (int y = 0; y < image.height(); y += 1) {
        for (int x = 0; x < image.width(); x += 1) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by at most 7 from (180, 120, 120), which allows for slight
            // colour changes from font smoothing.
            if (qAbs(c.red() - 180) < 8 && qAbs(c.green() - 120) < 8 && qAbs(c.blue() - 120) < 8)
                ++keywordPixels; // the Text colour of the user preset
            // The margin colour must match exactly; only flat areas such as the margin background
            // are counted here.
            if (c == QColor(234, 232, 215))
                ++marginPixels;
        }
    }
    // The counts are only lower bounds, so a change in font size or window layout does not break
    // the check.
    EXPECT_GT(keywordPixels, 50);
    EXPECT_GT(marginPixels, 1000);

    // The other ribbon tabs and the dark look, for the eye.
    window->frame().ribbon()->setCurrentCategory(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->frame().grab().toImage().save(folder + QStringLiteral("/options-tab.png")));
    window->frame().ribbon()->setCurrentCategory(1);
    window->frame().setAppLook(217);
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        window->frame().grab().toImage().save(folder + QStringLiteral("/dark-tools-tab.png")));
}

} // namespace
} // namespace tovix::shell::test
