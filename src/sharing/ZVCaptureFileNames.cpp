/*
 * Turns a reported name into one plain file name, then finds a free path for it. The second
 * function expects the output of the first, since it joins the name to the folder unchecked.
 */
#include "sharing/ZVCaptureFileNames.h"

#include "platform/LocalizedString.h"

#include <QDir>
#include <QFileInfo>

QString ZVSafeCaptureFileName(const QString& reportedName)
{
    QString name = reportedName;
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    // "..", ".hidden" and "." alike: nothing hidden, nothing that climbs.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('-');
    if (name.trimmed().isEmpty())
        name = ZVLocalizedString("Picture");
    return name;
}

QString ZVUniqueCapturePath(const QString& folder, const QString& safeName)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(safeName);
    // exists() follows links and is false for a dangling one, so links are tested separately and
    // count as taken.
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
        return candidate;
    // "a.b.jpg" becomes "a.b 2.jpg", and "scan", without a dot, becomes "scan 2".
    const int dot = safeName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? safeName.left(dot) : safeName;
    const QString extension = dot > 0 ? safeName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        candidate = dir.filePath(QStringLiteral("%1 %2%3").arg(base).arg(n).arg(extension));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}
