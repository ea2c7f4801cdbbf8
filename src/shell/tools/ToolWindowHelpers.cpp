/*
 * Small helpers shared by the tool windows: the file size limit and code page from the settings,
 * the folder of a path, and the images of their trees and lists. Each image is drawn from a glyph
 * and a colour at 16 and 32 pixels, and is cached by list and number. AddLegendRow puts an image
 * next to a text on the next row of a grid.
 */
#include "shell/tools/ToolWindowHelpers.h"

#include "core/FileReading.h"
#include "core/Settings.h"
#include "platform/CodePage.h"
#include "shell/base/FolderRow.h"
#include "shell/base/ShellSettings.h"
#include "shell/frame/IconFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>

namespace tovix::shell {
namespace {

// One image: the text drawn on the tile and its colour.
struct ImageGlyph
{
    const char16_t *text;
    QRgb colour;
};

constexpr QRgb kRead = 0xff2b6cb0;
constexpr QRgb kWrite = 0xffc05621;
constexpr QRgb kPlain = 0xff718096;
constexpr QRgb kFilled = 0xff00838f;
constexpr QRgb kSelected = 0xff1a202c; // the selected form of an image is darker

// Index in each table is the image number listed in the header, so the order of the entries must
// stay as it is.
const ImageGlyph kIncludeImages[] = {{u"I", 0xff2b6cb0},      {u"P", 0xff2f855a},
                                     {u"\u25c6", 0xff4a5568}, {u"V", 0xff6b46c1},
                                     {u"X", 0xffb7791f},      {u"F", kPlain}};
const ImageGlyph kVariableImages[] = {
    {u"\u2022", kPlain}, {u"V", kRead}, {u"V", kWrite}, {u"T", kRead}, {u"T", kWrite}};
const ImageGlyph kElementImages[] = {
    {u"\u2022", kPlain}, {u"\u2022", kSelected}, {u"\u25b8", kFilled}, {u"\u25b8", kSelected}};

} // namespace

// The setting holds megabytes; the core helper turns it into a byte count.
std::uint64_t ScriptMaxBytes(const ShellSettings &settings)
{
    return core::MaxFileBytesFromMegabytes(settings.number(core::setting::kMaxFileSizeMB));
}

int ScriptCodePage(const ShellSettings &settings)
{
    return settings.ansiCodePage();
}

QString FolderWithSeparator(const QString &path)
{
    return FolderRow::folderOf(path);
}

QIcon ToolImage(ToolImageList list, int image)
{
    // The cache lives for the whole process and is filled on first use of each key.
    static QHash<int, QIcon> cache;
    // For example, Variables (1) with image 3 gives key 103.
    const int key = int(list) * 100 + image;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const auto pick = [image](const auto &images) -> const ImageGlyph * {
        return image >= 0 && size_t(image) < std::size(images) ? &images[size_t(image)] : nullptr;
    };
    // Any list that is neither Includes nor Variables takes the element images.
    const ImageGlyph *glyph = list == ToolImageList::Includes    ? pick(kIncludeImages)
                              : list == ToolImageList::Variables ? pick(kVariableImages)
                                                                 : pick(kElementImages);
    // A number outside the table gives an empty icon, which is cached as well.
    QIcon icon;
    if (glyph) {
        // Both sizes are added so the icon has a pixmap ready for small and larger views.
        for (int size : {16, 32})
            icon.addPixmap(
                GlyphTile(QString::fromUtf16(glyph->text), QColor::fromRgb(glyph->colour), size));
    }
    cache.insert(key, icon);
    return icon;
}

void AddLegendRow(QGridLayout *grid, const QIcon &image, const QString &text)
{
    // An empty grid starts at row 0; otherwise the new row goes after the rows the grid already
    // counts.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    auto *picture = new QLabel;
    picture->setPixmap(image.pixmap(16, 16));
    grid->addWidget(picture, row, 0);
    grid->addWidget(new QLabel(text), row, 1);
}

} // namespace tovix::shell
