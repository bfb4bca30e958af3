// The viewer's main window.
#include "viewer/program/main_form.h"

#include "help/help_window.h"
#include "viewer/program/conversion_form.h"
#include "viewer/units.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <cmath>

namespace k740 {

namespace {

// The strip under the plot holds the three boxes and, at its foot, the status bar: with a
// 450-pixel-high client the plot takes rows 0..359, the boxes start at 361 and are 66 high, and
// the status bar takes 430..449.
constexpr int kBoxesHeight = 90;
constexpr int kStatusHeight = 20;

// A small picture of a cursor line (or the grid) for the cursor buttons.
QIcon CursorIcon(QColor colour, bool vertical, bool grid = false) {
    // Black 16x16 pixmap; the grid variant draws dotted grey lines at y = 3, 7, 11 and 15, the
    // others one 2-pixel line through the middle, vertical at x = 8 or horizontal at y = 8.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    if (grid) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        for (int y = 3; y < 16; y += 4) {
            p.drawLine(0, y, 15, y);
        }
    } else {
        p.setPen(QPen(colour, 2));
        vertical ? p.drawLine(8, 0, 8, 15) : p.drawLine(0, 8, 15, 8);
    }
    return QIcon(pixmap);
}

// A 10x10 square of the colour, marking which cursor a readout belongs to.
QLabel* Swatch(QColor colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    QPixmap pixmap(10, 10);
    pixmap.fill(colour);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

QPixmap ViewerSplashPicture() {
    // The same 390 x 249 size as the About dialog, which shows this picture as its background.
    QPixmap pixmap(390, 249);
    QPainter p(&pixmap);
    QLinearGradient background(0, 0, 0, 249);
    background.setColorAt(0, QColor(10, 30, 70));
    background.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(pixmap.rect(), background);
    p.setRenderHint(QPainter::Antialiasing);
    // Two traces of a recording across the picture.
    for (int channel = 0; channel < 2; ++channel) {
        QPainterPath path;
        for (int x = 0; x < 390; x += 2) {
            // Channel A's trace runs around y = 120 with an amplitude of up to 30, the product of
            // a fast and a slow sine; channel B's runs around y = 170 with amplitude 18. Points
            // fall every 2 pixels and the first one starts the path.
            const double y = (channel == 0 ? 120 : 170) +
                             (channel == 0 ? 30 * std::sin(x / 23.0) * std::sin(x / 97.0)
                                           : 18 * std::sin(x / 11.0 + 1));
            x == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
        }
        p.setPen(QPen(channel == 0 ? QColor(0, 255, 0) : QColor(255, 255, 0), 1.5));
        p.drawPath(path);
    }
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 20, 390, 40), Qt::AlignCenter, "K740Prw");
    return pixmap;
}

TMainForm::TMainForm(const QString& fileToOpen) : fileToOpen_(fileToOpen) {
    setWindowTitle("K740 Roll mode data viewer");
    setMinimumSize(640, 480);
    setMaximumSize(1600, 1200);
    client_ = new QWidget(this);
    setCentralWidget(client_);
    mainScreen_ = new TRollScreen(model_.Screen(), client_);
    mainScreen_->setObjectName("MainScreen");
    progressBar_ = new TStatusProgressBar(client_);
    progressBar_->setObjectName("ProgressBar");
    BuildMenus();
    BuildBoxes();

    // The model's callbacks are set only after BuildMenus and BuildBoxes, because they use
    // progressBar_ and the readout labels.
    model_.SetStatusText = [this](const std::string& text) {
        progressBar_->SetText(QString::fromStdString(text));
        // repaint, unlike update, paints at once, so the text shows while the model is still
        // working and has not returned to the event loop.
        progressBar_->repaint();
    };
    model_.SetUpdateText = [this](const std::string& text) {
        progressBar_->SetText2(QString::fromStdString(text));
    };
    model_.SetProgress = [this](int percent) {
        // Repainting only on a changed percent keeps a long read from repainting at every step.
        if (percent != progressBar_->Progress()) {
            progressBar_->SetProgress(percent);
            progressBar_->repaint();
        }
    };
    // The model decides when the timer runs and at what interval; each tick lets the model do its
    // periodic work and then redraws the plot.
    model_.TimerChanged = [this](bool on, int interval) {
        timer_.setInterval(interval);
        on ? timer_.start() : timer_.stop();
    };
    model_.ReadoutsChanged = [this] {
        UpdateReadouts();
        mainScreen_->update();
    };
    model_.Screen().OnCursorMove = [this](bool, bool, int) {
        UpdateReadouts();
        mainScreen_->update();
    };
    // An interval until the model sets one; the timer is not started here.
    timer_.setInterval(900);
    connect(&timer_, &QTimer::timeout, this, [this] {
        model_.TimerTick();
        mainScreen_->update();
    });
    resize(640, 480);
    // Centred on the screen: without a window manager it would open at the screen's corner.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("File");
    connect(file->addAction("Open"), &QAction::triggered, this, [this] {
        const QString name =
            QFileDialog::getOpenFileName(this, "Open", QString(), "K740 Roll data (*.dt*)");
        if (!name.isEmpty()) {
            OpenFile(name, true);
        }
    });
    connect(file->addAction("Exit"), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("Edit");
    QAction* copy = edit->addAction("Copy");
    copy->setShortcut(QKeySequence("Ctrl+C"));
    connect(copy, &QAction::triggered, this, [this] { Copy(); });

    popUp_ = new QMenu(this);
    QMenu* settings = menuBar()->addMenu("Settings");
    // Each radio item of the main menu has a twin in the popup menu with the same check mark.
    const auto radio = [this](QMenu* mainMenu, QMenu* popupMenu, const QStringList& items,
                              int checked, QActionGroup*& mainGroup, QActionGroup*& popupGroup,
                              const std::function<void(int)>& choose) {
        // The two groups are separate, so checking an item in one does not check its twin; each
        // action calls choose with its position, and choose marks both through SetRadio.
        mainGroup = new QActionGroup(this);
        popupGroup = new QActionGroup(this);
        for (int i = 0; i < items.size(); ++i) {
            for (auto [menu, group] : {std::pair{mainMenu, mainGroup}, {popupMenu, popupGroup}}) {
                QAction* a = menu->addAction(items[i]);
                a->setCheckable(true);
                a->setChecked(i == checked);
                group->addAction(a);
                connect(a, &QAction::triggered, this, [choose, i] { choose(i); });
            }
        }
    };
    // Starts with MaxMin checked: position 0 chooses Average, any other position MaxMin.
    radio(settings->addMenu("Display mode"), popUp_->addMenu("Display mode"), {"Average", "MaxMin"},
          1, displayMain_, displayPopup_, [this](int i) {
              SetRadio(displayMain_, displayPopup_, i);
              model_.ChooseDisplayType(i == 0 ? TDisplayType::dtAverage : TDisplayType::dtMaxMin);
              mainScreen_->update();
          });
    radio(settings->addMenu("Data source"), popUp_->addMenu("Data source"),
          {"Channel A", "Channel B", "Both channels"}, 2, sourceMain_, sourcePopup_, [this](int i) {
              SetRadio(sourceMain_, sourcePopup_, i);
              model_.ChooseChannels(static_cast<ChannelChoice>(i));
              UpdateReadouts();
              mainScreen_->update();
          });
    QMenu* update = settings->addMenu("Data update");
    autoupdate_ = update->addAction("Autoupdate");
    autoupdate_->setCheckable(true);
    autoupdate_->setChecked(true);
    // The item is checked before this connection is made, so building the menu does not call
    // SetAutoupdate.
    connect(autoupdate_, &QAction::toggled, this, [this](bool on) { model_.SetAutoupdate(on); });
    connect(update->addAction("Update now !"), &QAction::triggered, this, [this] {
        model_.UpdateNow();
        mainScreen_->update();
    });
    connect(settings->addAction("Configure conversion"), &QAction::triggered, this,
            [this] { Configure(); });
    connect(popUp_->addAction("Set time origin"), &QAction::triggered, this, [this] {
        model_.Screen().SetTimeOrigin();
        mainScreen_->update();
    });
    mainScreen_->SetPopUp(popUp_);

    QMenu* help = menuBar()->addMenu("Help");
    QAction* helpItem = help->addAction("Help");
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpItem, &QAction::triggered, this, [this] { Help(); });
    connect(help->addAction("About"), &QAction::triggered, this, [this] { About(); });
}

void TMainForm::SetRadio(QActionGroup* main, QActionGroup* popup, int index) {
    // actions() keeps the order the items were added in, so index is the item's position in both
    // groups.
    main->actions()[index]->setChecked(true);
    popup->actions()[index]->setChecked(true);
}

void TMainForm::BuildBoxes() {
    zoomBox_ = new QGroupBox("Zoom", client_);
    zoomBox_->setObjectName("ZoomBox");
    auto* zoomLayout = new QVBoxLayout(zoomBox_);
    zoomLayout->setContentsMargins(6, 2, 6, 4);
    zoomLayout->setSpacing(2);
    auto* zoomIn = new QPushButton("Zoom In", zoomBox_);
    auto* zoomOut = new QPushButton("Zoom Out", zoomBox_);
    zoomLayout->addWidget(zoomIn);
    zoomLayout->addWidget(zoomOut);
    connect(zoomIn, &QPushButton::clicked, this, [this] {
        model_.Screen().ZoomIn();
        mainScreen_->update();
    });
    connect(zoomOut, &QPushButton::clicked, this, [this] {
        model_.Screen().ZoomOut();
        mainScreen_->update();
    });

    cursorBox_ = new QGroupBox("Controls", client_);
    cursorBox_->setObjectName("CursorBox");
    auto* cursorLayout = new QGridLayout(cursorBox_);
    cursorLayout->setContentsMargins(6, 2, 6, 4);
    cursorLayout->setSpacing(2);
    // Each toggle starts pressed; setChecked runs before the connection, so set is not called
    // while building, and each later toggle passes the new state and redraws the plot.
    const auto toggle = [this, cursorLayout](const QIcon& icon, const QString& tip, int row,
                                             int column, const std::function<void(bool)>& set) {
        auto* b = new QToolButton(cursorBox_);
        b->setIcon(icon);
        b->setToolTip(tip);
        b->setCheckable(true);
        b->setChecked(true);
        cursorLayout->addWidget(b, row, column);
        connect(b, &QToolButton::toggled, this, [this, set](bool down) {
            set(down);
            mainScreen_->update();
        });
    };
    const QColor fuchsia(255, 0, 255);
    const QColor aqua(0, 255, 255);
    // The lambdas below hold a reference to the screen owned by model_, which lives as long as the
    // form.
    RollScreen& screen = model_.Screen();
    // H1 and V1 in fuchsia and H2 and V2 in aqua, the colours of the second and third swatch in
    // each readout column.
    toggle(CursorIcon(fuchsia, false), "H1", 0, 0,
           [&screen](bool on) { screen.SetHorizontalVisible(on, 0); });
    toggle(CursorIcon(aqua, false), "H2", 0, 1,
           [&screen](bool on) { screen.SetHorizontalVisible(on, 1); });
    toggle(CursorIcon(Qt::white, false), "H3", 0, 2,
           [&screen](bool on) { screen.SetHorizontalVisible(on, 2); });
    toggle(CursorIcon(fuchsia, true), "V1", 1, 0,
           [&screen](bool on) { screen.SetVerticalVisible(on, 0); });
    toggle(CursorIcon(aqua, true), "V2", 1, 1,
           [&screen](bool on) { screen.SetVerticalVisible(on, 1); });
    toggle(CursorIcon(Qt::gray, false, true), "Grid", 1, 2,
           [&screen](bool on) { screen.SetGrid(on); });
    auto* updateNow = new QPushButton("Update now !", cursorBox_);
    cursorLayout->addWidget(updateNow, 0, 3, 2, 1);
    connect(updateNow, &QPushButton::clicked, this, [this] {
        model_.UpdateNow();
        mainScreen_->update();
    });

    cursorInfoBox_ = new QGroupBox("Cursors", client_);
    cursorInfoBox_->setObjectName("CursorInfoBox");
    auto* info = new QGridLayout(cursorInfoBox_);
    info->setContentsMargins(6, 0, 6, 2);
    info->setHorizontalSpacing(4);
    info->setVerticalSpacing(0);
    const char* heads[3] = {"Time", "Channel A", "Channel B"};
    const char* names[9] = {"DeltaHLabel",  "RedHLabel",  "BlueHLabel",
                            "DeltaVALabel", "RedVALabel", "BlueVALabel",
                            "DeltaVBLabel", "RedVBLabel", "BlueVBLabel"};
    const QColor swatches[3] = {Qt::white, fuchsia, aqua};
    // Three columns, Time, Channel A and Channel B, each taking two grid columns: swatch, then
    // label. Label k = column x 3 + row goes to readouts_[k], so 0..2 are the times, 3..5 channel
    // A and 6..8 channel B, the order in which UpdateReadouts fills them.
    for (int column = 0; column < 3; ++column) {
        auto* head = new QLabel(heads[column], cursorInfoBox_);
        info->addWidget(head, 0, column * 2, 1, 2);
        for (int row = 0; row < 3; ++row) {
            info->addWidget(Swatch(swatches[row], cursorInfoBox_), row + 1, column * 2);
            auto* label = new QLabel("N/A", cursorInfoBox_);
            label->setObjectName(names[column * 3 + row]);
            label->setMinimumWidth(92);
            readouts_[static_cast<size_t>(column * 3 + row)] = label;
            info->addWidget(label, row + 1, column * 2 + 1);
        }
    }
}

void TMainForm::PlaceChildren() {
    const int w = client_->width();
    const int h = client_->height();
    // Placed by hand from the client size: the plot fills all but the bottom kBoxesHeight pixels,
    // and the readout box takes the rest of the width but at least 330, so at 640 wide it is 640 -
    // 302 = 338.
    mainScreen_->setGeometry(0, 0, w, h - kBoxesHeight);
    const int top = h - kBoxesHeight;
    const int boxHeight = kBoxesHeight - kStatusHeight - 4;
    zoomBox_->setGeometry(4, top + 1, 96, boxHeight);
    cursorBox_->setGeometry(104, top + 1, 190, boxHeight);
    cursorInfoBox_->setGeometry(298, top + 1, std::max(330, w - 302), boxHeight);
    progressBar_->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Once quitting has been confirmed nothing is laid out again.
    if (closing_) {
        return;
    }
    PlaceChildren();
    progressBar_->SetText({});
    progressBar_->SetProgress(0);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    PlaceChildren();
    if (!fileToOpen_.isEmpty()) {
        // Cleared so that only the first show opens the name given on the command line.
        const QString name = fileToOpen_;
        fileToOpen_.clear();
        // After the first paint, so that the window shows while the recording is read.
        QTimer::singleShot(0, this, [this, name] { OpenFile(name, false); });
    }
}

void TMainForm::OpenFile(const QString& name, bool tellFailure) {
    const bool opened = model_.OpenRecordingNamed(name.toStdString());
    // Readouts and plot are refreshed whether or not the recording opened; a failure is reported
    // only when tellFailure is set, as it is for the Open menu but not for the command-line name.
    UpdateReadouts();
    mainScreen_->update();
    if (!opened && tellFailure) {
        QMessageBox::information(this, windowTitle(), "Unable to open file");
    }
}

void TMainForm::UpdateReadouts() {
    const ViewerReadouts r = model_.Readouts();
    // Same order as readouts_: the three time readouts, then channel A's three, then channel B's.
    const std::string* texts[9] = {&r.time[0],       &r.time[1],       &r.time[2],
                                   &r.channel[0][0], &r.channel[0][1], &r.channel[0][2],
                                   &r.channel[1][0], &r.channel[1][1], &r.channel[1][2]};
    for (size_t i = 0; i < readouts_.size(); ++i) {
        const QString text = QString::fromStdString(*texts[i]);
        // Setting only changed texts spares the labels a repaint on every cursor move.
        if (readouts_[i]->text() != text) {
            readouts_[i]->setText(text);
        }
    }
}

void TMainForm::Copy() {
    // Asks only when the model says the copy may be large; any answer but Yes leaves the clipboard
    // as it was.
    if (model_.CopyNeedsQuestion() &&
        QMessageBox::warning(this, windowTitle(),
                             "The data may be too large to be stored in clipboard.\r\n"
                             "Do you want to continue ?",
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    QApplication::clipboard()->setText(QString::fromStdString(model_.CopyText()));
}

void TMainForm::Configure() {
    // The form edits the model's unit state in place: units added, edited or deleted stay in the
    // state even when Cancel is pressed, and only Ok changes the channel conversions, so readouts
    // are refreshed and the units saved whatever exec returns.
    TConversionForm form(model_.Units(), this);
    form.exec();
    UpdateReadouts();
    SaveUnits(model_.Units(), UnitsFilePath());
}

void TMainForm::About() {
    QDialog about(this);
    about.setWindowTitle("About");
    about.setFixedSize(390, 249);
    auto* picture = new QLabel(&about);
    picture->setPixmap(ViewerSplashPicture());
    picture->setGeometry(0, 0, 390, 249);
    // White labels over the picture, centred across its width at the given height.
    const auto text = [&about](const QString& t, int y) {
        auto* label = new QLabel(t, &about);
        label->setStyleSheet("color: white");
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, y, 390, 20);
    };
    text("Roll mode data viewer, version " K740_VERSION, 60);
    text("Shows and measures recordings made by scope in roll mode", 215);
    about.exec();
}

void TMainForm::Help() {
    ShowHelp(this, HelpBook::Viewer, HelpRequest::Contents);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Any answer but Yes keeps the window open.
    if (QMessageBox::question(this, windowTitle(), "Are you sure you want to quit ?",
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // closing_ stops resizeEvent from laying out the children during shutdown, and stopping the
    // timer means no tick reaches the model after this.
    closing_ = true;
    timer_.stop();
    event->accept();
}

} // namespace k740
