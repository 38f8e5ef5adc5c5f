#pragma once

// ZVColorPickerPlugIn: one extra page of the colour panel. A picker is a
// shared library in the plug-ins folder's "ColorPickers/" exporting two C
// functions:
//
//   extern "C" int zv_colorpicker_abi_version();              // ZVColorPickerPlugIn::ABIVersion
//   extern "C" ZVColorPickerPlugIn* zv_colorpicker_create(QColorDialog* panel); // owned by the caller
//
// The panel's colour lives in the QColorDialog the picker is created with:
// the picker sets it there, and the panel hands every change, the picker's
// own included, back through setColor. A library answering another version
// is not loaded: this class's layout is the contract, and the version names it.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QColorDialog;
class QWidget;

class ZVColorPickerPlugIn {
public:
    static constexpr int ABIVersion = 1;
    // The one mode number the panel asks its plug-in pickers for.
    static constexpr int CustomMode = 0xFFFF;

    virtual ~ZVColorPickerPlugIn() = default;

    virtual bool supportsMode(int mode) const = 0;
    virtual int currentMode() const = 0;
    // The page; made on the initial request, the same one later. Null when it
    // could not be made. The panel takes it as its child.
    virtual QWidget* provideNewView(bool initialRequest) = 0;
    virtual QImage provideNewButtonImage() const = 0;
    virtual QSize minContentSize() const = 0;
    virtual QString buttonToolTip() const = 0;
    virtual void setColor(const QColor& color) = 0;
};

using ZVColorPickerABIVersionFunction = int (*)();
using ZVColorPickerCreateFunction = ZVColorPickerPlugIn* (*)(QColorDialog* panel);
