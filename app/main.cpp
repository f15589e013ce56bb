// Sonteva Multistage: one window; `sonteva FILE` opens a design document or coefficient text.
#include <QApplication>
#include <QStringList>
#include <QStyleFactory>

#include "ui/design_files.h"
#include "ui/screen_fit.h"
#include "ui/sonteva_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // One style everywhere: the window's places are fixed in pixels and were checked in it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    // The host is the window as it is where the screen holds it, and scrolls it where not.
    auto* content = new sonteva::SontevaWindow;
    sonteva::ScreenFitHost window(content);
    window.show();
    // Over the start-up design, which stays when the file holds no design (after the message).
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) content->Files().OpenFile(arguments.at(1));
    return app.exec();
}
