#pragma once

// One class-wide image slot of a dark cell or view: the image is loaded by
// name the first time the class needs it and kept for the life of the
// process. Slots are meant to be static members or function statics.

#include <QImage>
#include <QSizeF>
#include <QString>

class UmbraImageSlot {
public:
    explicit UmbraImageSlot(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    // Loads the image if the slot is still empty; a missing image leaves a
    // null image, which draws nothing and measures zero.
    const QImage& image() const;
    bool isLoaded() const { return m_loaded; }
    QSizeF size() const;
    double width() const { return size().width(); }
    double height() const { return size().height(); }

private:
    QString m_name;
    mutable QImage m_image;
    mutable bool m_loaded = false;
};
