#include "layers_palette/ZVLayersButton.h"

ZVLayersButton::ZVLayersButton(int tag, const QString& title, QWidget* parent) : UmbraButton(parent)
{
    setTag(tag);
    setTitle(title);
}
