// Writes the default brush collections from the text list: each collection a
// ".zvb" file in the output folder, each brush a new brush with the listed
// settings and, where named, a tip drawn here.
//
//   zv_make_default_brushes scripts/default-brushes.txt "resources/Default Brush Collections"

#include "paint/ZVBrushController.h"
#include "paint/ZVBrushStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace {

// Coverage in a grey image: white paints.
QImage tipPicture(const QString& shape, int side)
{
    // A Grayscale8 pixel is one byte, so 255 means full paint and the black fill means none; the
    // copy in tip() relies on that single byte per pixel.
    QImage picture(side, side, QImage::Format_Grayscale8);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double c = side / 2.0;
    if (shape == "star") {
        QPainterPath star;
        // Ten corners alternate between the outer radius (even) and the inner one (odd), 36
        // degrees apart, starting straight up. The sine is subtracted because y grows downwards:
        // with side 100, corner 0 lies at (50, 2) and corner 1 at about (38, 34).
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 ? side * 0.2 : side * 0.48;
            const double angle = M_PI / 2 + point * M_PI / 5;
            const QPointF at(c + radius * std::cos(angle), c - radius * std::sin(angle));
            point ? star.lineTo(at) : star.moveTo(at);
        }
        painter.drawPath(star);
    } else if (shape == "square") {
        // With side 100 the square runs from 10 to 90, leaving a tenth of the side empty all
        // round.
        painter.drawRect(QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8));
    } else {
        // Speckles in a disc, fine for grain, coarse and streaked for chalk.
        std::mt19937 generator(shape == "grain" ? 7 : 11);
        // The seeds are fixed, so one build draws the same speckles on each run. The order of the
        // draws below is part of the picture: one more or one fewer changes the dots that follow.
        std::uniform_real_distribution<double> unit(0, 1);
        const bool chalk = shape == "chalk";
        const int count = chalk ? side * 6 : side * 4;
        for (int i = 0; i < count; ++i) {
            // The square root spreads the dots evenly over the disc's area; a plain random radius
            // would crowd them at the centre.
            const double radius = std::sqrt(unit(generator)) * side * 0.47;
            const double angle = unit(generator) * 2 * M_PI;
            // Dot sizes are in pixels and don't grow with the side: radii of 1 to 4 for chalk,
            // doubled in width below, and 0.5 to 2 otherwise.
            const double dot = chalk ? 1 + unit(generator) * 3 : 0.5 + unit(generator) * 1.5;
            painter.setOpacity(0.4 + unit(generator) * 0.6);
            painter.drawEllipse(QPointF(c + radius * std::cos(angle), c + radius * std::sin(angle)),
                                chalk ? dot * 2 : dot, dot);
        }
    }
    // The painter lets go of the image before it is returned, so the caller gets finished pixels.
    painter.end();
    return picture;
}

// Draws the shape and copies it row by row, since the two row strides may differ: QImage pads its
// lines to four bytes, so a side of 30 has lines of 32, while the buffer steps by its own
// rowBytes().
ZVBitmapBrushBuffer::Pointer tip(const QString& shape, int side)
{
    const QImage picture = tipPicture(shape, side);
    auto buffer = ZVBitmapBrushBuffer::initWithSize({double(side), double(side)});
    for (int y = 0; y < side; ++y)
        std::copy_n(picture.constScanLine(y), side, buffer->data() + y * buffer->rowBytes());
    return buffer;
}

// Turns "size" into "BRUSH_DICT_SIZE_KEY". The name is not checked against the known settings.
QString settingKey(const QString& name) { return "BRUSH_DICT_" + name.toUpper() + "_KEY"; }

// Returns false so that a caller can report and give up in one return statement.
bool failed(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return false;
}

// Reads the whole list before it writes anything, so a bad line leaves the output folder
// untouched. A failed write ends the run, but the collections written before it stay.
bool writeCollections(const QString& listPath, const QString& outputFolder)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return failed("Cannot read " + listPath);
    // Sorted by name, so the files are written in that order and not in the list's.
    std::map<QString, ZVBrushList> collections;
    QString current;
    int lineNumber = 0;
    QTextStream stream(&list);
    while (!stream.atEnd()) {
        ++lineNumber;
        // Blank and comment lines were counted above, so messages give the true line number. Words
        // split at spaces, hence a collection's name cannot contain one.
        const QStringList words = stream.readLine().trimmed().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.front().startsWith('#'))
            continue;
        const QString where = QString("%1:%2: ").arg(listPath).arg(lineNumber);
        if (words.front() == "collection" && words.size() == 2) {
            current = words[1];
            // The lookup alone creates the entry, so a collection without brushes is still
            // written, and naming one again adds to it.
            collections[current];
            continue;
        }
        if (words.front() != "brush" || current.isEmpty())
            return failed(where + "expected a collection or a brush line");
        auto brush = ZVPaintingBrush::init();
        // Starts from the new brush's own settings, so the list needs to name just what differs.
        QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
        for (const QString& word : words.mid(1)) {
            const QStringList pair = word.split('=');
            bool number = false;
            if (pair.size() == 2 && pair[0] == "tip") {
                const QStringList shape = pair[1].split(':');
                // value(1) gives an empty string when the side is missing, which fails the
                // conversion and so the check below; "star:64" passes.
                const int side = shape.value(1).toInt(&number);
                if (shape.size() != 2 || !number || side < 1)
                    return failed(where + "a tip is <shape>:<side>");
                brush->setBitmapBuffer(tip(shape[0], side));
                continue;
            }
            const double value = pair.value(1).toDouble(&number);
            if (pair.size() != 2 || !number)
                return failed(where + "a setting is <name>=<number>: " + word);
            // A setting named twice on a line keeps its last value.
            settings.insert(settingKey(pair[0]), value);
        }
        brush->updateSettingsToDictionary(settings);
        auto holder = ZVBrushHolder::create();
        // The holder takes its settings from the brush, so this must follow the update above.
        ZVBrushController::updateSettingsOfBrushHolder(*holder, *brush);
        ZVBrushList& brushes = collections[current];
        // Numbered before it is added, so brushes count from 0 in list order.
        holder->setNum(qint64(brushes.size()));
        brushes.push_back(std::move(holder));
    }
    QDir().mkpath(outputFolder);
    for (const auto& [name, brushes] : collections) {
        const QString path = QDir(outputFolder).filePath(name + ".zvb");
        platform::Error error;
        if (!ZVBrushStore::writeNewCollection(path, brushes, &error))
            return failed(error.localizedDescription());
        std::printf("%s: %zu brushes\n", qPrintable(path), brushes.size());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Created before the count is checked, because Qt removes the options it recognises from argc
    // and argv.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <brush list> <output folder>\n", argv[0]);
        return 2;
    }
    return writeCollections(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
