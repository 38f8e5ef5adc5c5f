#pragma once

// What the Send To tests share: documents with their windows (the window
// tests' fixture), the sheets' alerts and help requests recorded, and the
// JPEG files read back with libjpeg.

#include "../window/WindowTestSupport.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVColor.h"
#include "sharing/ZVSendToController.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <optional>
#include <vector>

namespace sendtotest {

struct JPEGHeader {
    int width = 0;
    int height = 0;
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    QByteArray iccProfile;
    // The luminance table: every entry 1 at quality 100.
    std::vector<int> luminanceTable;
};

inline std::optional<JPEGHeader> readJPEGHeader(const QByteArray& bytes)
{
    struct Errors {
        jpeg_error_mgr base;
        std::jmp_buf jump;
    } errors;
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = [](j_common_ptr common) { std::longjmp(reinterpret_cast<Errors*>(common->err)->jump, 1); };
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    JPEGHeader header;
    header.width = int(info.image_width);
    header.height = int(info.image_height);
    header.densityUnit = info.density_unit;
    header.xDensity = info.X_density;
    header.yDensity = info.Y_density;
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&info, &profile, &length)) {
        header.iccProfile = QByteArray(reinterpret_cast<const char*>(profile), int(length));
        std::free(profile);
    }
    header.luminanceTable.assign(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_decompress(&info);
    return header;
}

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
