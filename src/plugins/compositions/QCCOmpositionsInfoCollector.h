#pragma once

// QCCOmpositionsInfoCollector: describes one composition of the repository
// for a filter palette. For each input it decides the kind of control
// ("_mainObjectClass") with its title and range, measures the caption column
// and builds the skeleton of the GUI description (ZVQCCompositionsPlugIn.h
// has its keys) that the plug-in fills with values. The inputs the plug-in
// feeds itself (the layer image, the background) get no entry.
//
//   QCCOmpositionsInfoCollector collector(repository);
//   collector.collectInfoForCompositionsWithID(identifier);
//   if (const auto info = collector.getGuiInfo())
//       qDebug() << info->value("_compositionInputs");
//
// Main thread only; measuring needs a QGuiApplication.

#include "plugins/compositions/QCComposition.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QCCompositionRepository;

class QCCOmpositionsInfoCollector {
public:
    explicit QCCOmpositionsInfoCollector(QCCompositionRepository& repository);

    // Nothing is built for an identifier the repository does not hold.
    void collectInfoForCompositionsWithID(const QString& identifier);
    // Null before a successful collection.
    const std::shared_ptr<QVariantMap>& getGuiInfo() const { return _guiInfo; }
    const std::shared_ptr<const QCComposition>& workComposition() const { return _workComposition; }
    void resetValues();

    // The image inputs the plug-in fills itself, for every protocol given.
    static QStringList defaultImageInputsForprotocols(const QStringList& protocols);
    // In the bold system font of 11; 0 for a null string.
    static float widthOfCaptionWithString(const QString& string);

private:
    void processInputParameter(const QString& key, const QVariantMap& attributes);
    void generateGUIinfo();

    QCCompositionRepository& m_repository;
    std::shared_ptr<const QCComposition> _workComposition;
    QVariantMap _compositionAttributes;
    QVariantMap _compositionOptions;
    std::shared_ptr<QVariantMap> _guiInfo;
};
