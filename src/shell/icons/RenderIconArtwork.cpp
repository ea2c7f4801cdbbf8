// tovix-render-icons: renders the icon artwork (resources/icons/artwork/*.svg) to 16 x 16 PNG
// shapes for a build without Qt SVG (the Windows build). The editor fills each shape with its
// theme's ink (IconImages.cpp), so only the alpha channel matters; drawing at 16 x 16 here is
// what the SVG path draws into the image, so both builds show the same pixels.
//   tovix-render-icons SVG-FOLDER OUT-FOLDER
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: tovix-render-icons SVG-FOLDER OUT-FOLDER\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir in(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tovix-render-icons: cannot make %s\n", argv[2]);
        return 1;
    }
    int written = 0;
    for (const QString &name : in.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        QSvgRenderer svg(in.filePath(name));
        if (!svg.isValid()) {
            std::fprintf(stderr, "tovix-render-icons: %s is not a valid SVG\n", qPrintable(name));
            return 1;
        }
        QImage shape(16, 16, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            svg.render(&p, QRectF(0, 0, 16, 16));
        }
        const QString target = out.filePath(name.chopped(4) + QStringLiteral(".png"));
        if (!shape.save(target, "PNG")) {
            std::fprintf(stderr, "tovix-render-icons: cannot write %s\n", qPrintable(target));
            return 1;
        }
        ++written;
    }
    std::printf("%d images written\n", written);
    return written > 0 ? 0 : 1;
}
