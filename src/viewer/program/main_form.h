// TMainForm: the viewer's main window. The chart, the zoom, cursor and read-out boxes, the
// menus and the status bar; what the commands do is decided by ViewerForm.
#pragma once
#include "viewer/program/roll_screen_widget.h"
#include "viewer/program/status_progress_bar.h"
#include "viewer/viewer_form.h"

#include <QMainWindow>
#include <QTimer>
#include <array>

class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QToolButton;

namespace k740 {

class TMainForm : public QMainWindow {
public:
    // fileToOpen: opened at the first paint (empty: none).
    explicit TMainForm(const QString& fileToOpen = {});

    ViewerForm& Model() { return model_; }
    // Opens a recording and says so when neither file opened.
    void OpenFile(const QString& name, bool tellFailure);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus();
    void BuildBoxes();
    void UpdateReadouts();
    void SetRadio(QActionGroup* main, QActionGroup* popup, int index);
    void Copy();
    void Configure();
    void About();
    void Help();
    void PlaceChildren();

    ViewerForm model_;
    QString fileToOpen_;
    QWidget* client_;
    TRollScreen* mainScreen_;
    TStatusProgressBar* progressBar_;
    QGroupBox* zoomBox_;
    QGroupBox* cursorBox_;
    QGroupBox* cursorInfoBox_;
    std::array<QLabel*, 9> readouts_{};
    QTimer timer_;
    QAction* autoupdate_ = nullptr;
    QActionGroup* displayMain_ = nullptr;
    QActionGroup* displayPopup_ = nullptr;
    QActionGroup* sourceMain_ = nullptr;
    QActionGroup* sourcePopup_ = nullptr;
    QMenu* popUp_ = nullptr;
    bool closing_ = false;
};

// The viewer's picture for the splash and the about box, 390 x 249 pixels.
QPixmap ViewerSplashPicture();

} // namespace k740
