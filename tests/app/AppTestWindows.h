#pragma once

// Stand-ins for windows of later layers that the application recognises by
// their class names.

#include "app/ZVWelcomeController.h"

#include <QObject>
#include <QWidget>

class ZVDocumentWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

