#include "app/ZVReadBackBenchmark.h"

#include "platform/LocalizedString.h"

#include <QApplication>
#include <QLabel>
#include <QOpenGLWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

[[noreturn]] void runReadBackBenchmark(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString message = ZVLocalizedString("The OpenGL read-back benchmark is not built yet.");
    std::printf("%s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);

    QOpenGLWidget window;
    window.setWindowTitle(QStringLiteral("glReadPixelsTest"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(message, &window));
    window.resize(480, 320);
    window.show();
    std::exit(application.exec());
}
