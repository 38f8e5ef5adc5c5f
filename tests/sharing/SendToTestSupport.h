#pragma once

// What the Send To tests share: documents with their windows (the window
// tests' fixture), the sheets' alerts and help requests recorded, and the
// JPEG files read back with libjpeg.

#include "../window/WindowTestSupport.h"
#include "support/WebFileReadBack.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVColor.h"
#include "sharing/ZVSendToController.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <optional>

namespace sendtotest {

using JPEGHeader = webreadback::JPEGTables;

inline std::optional<JPEGHeader> readJPEGHeader(const QByteArray& bytes) { return webreadback::tablesOfJPEG(bytes); }

inline std::optional<JPEGHeader> readJPEGHeaderOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readJPEGHeader(file.readAll());
}

// The document windows, the renderer and a fresh Send To state for each test;
// the sheets' alerts and help tags are recorded.
class SendToFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        windowtest::WindowFixture::SetUp();
        if (IsSkipped())
            return;
        alerts.clear();
        helpTags.clear();
        ZVDocumentSheets sheets;
        sheets.showAlert = [](QWidget*, const QString& message) { alerts.push_back(message); };
        sheets.showContextSpecificMenuForTag = [](int tag) { helpTags.push_back(tag); };
        m_previousSheets = ZVDocumentSheets::setShared(sheets);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVSendToController::MailSizeDefaultsKey);
        ZVSendToController::setFailureInjectionForTesting({});
    }
    void TearDown() override
    {
        if (canShowOpenGL()) {
            ZVSendToController::setFailureInjectionForTesting({});
            ZVDocumentSheets::setShared(m_previousSheets);
        }
        windowtest::WindowFixture::TearDown();
    }

    // A document of one opaque layer of the colour (red, green, blue, 0 to 1).
    ZVDocument& makeColouredDocument(platform::Size size, float red = 0.2f, float green = 0.6f, float blue = 0.9f)
    {
        const ZVColor::Pointer colour = ZVColor::colorWithRed(red, green, blue, 1);
        return *makeDocument(size, colour.get()).zvDocument();
    }

    static inline std::vector<QString> alerts;
    static inline std::vector<int> helpTags;

private:
    ZVDocumentSheets m_previousSheets;
};

} // namespace sendtotest
