// A colour picker that does not fit the panel: it answers another version
// (ZV_TEST_OTHER_ABI_VERSION) or supports no mode (ZV_TEST_NO_MODE).

#include "app/ZVColorPickerPlugIn.h"

#include <QLabel>

namespace {

// Answers the colour picker plug-in interface with a single label as its page, built on the first
// request and returned again on later ones. Normally the picker supports just the mode it reports
// as current, CustomMode; with ZV_TEST_NO_MODE it refuses that one too. The exported functions
// below hand out the version number and a new picker, which ignores both the dialog and colours
// set on it.
class TestColorPicker : public ZVColorPickerPlugIn {
public:
    bool supportsMode(int mode) const override
    {
#ifdef ZV_TEST_NO_MODE
        return false;
#else
        return mode == CustomMode;
#endif
    }
    int currentMode() const override { return CustomMode; }
    QWidget* provideNewView(bool) override
    {
        if (!m_page)
            m_page = new QLabel(QStringLiteral("test picker"));
        return m_page;
    }
    QImage provideNewButtonImage() const override { return {}; }
    QSize minContentSize() const override { return {10, 10}; }
    QString buttonToolTip() const override { return QStringLiteral("Test"); }
    void setColor(const QColor&) override {}

private:
    QLabel* m_page = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int zv_colorpicker_abi_version()
{
#ifdef ZV_TEST_OTHER_ABI_VERSION
    return ZVColorPickerPlugIn::ABIVersion + 1;
#else
    return ZVColorPickerPlugIn::ABIVersion;
#endif
}

extern "C" __attribute__((visibility("default"))) ZVColorPickerPlugIn* zv_colorpicker_create(QColorDialog*)
{
    return new TestColorPicker;
}
