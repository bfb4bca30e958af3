// The colour settings dialog over its template.
#include "app/dialogs/colour_dialog.h"

#include <QColorDialog>
#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "app/dialogs/template_dialog.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {

// Unpacks 0xRRGGBB; for example 0xFF8000 gives (255, 128, 0).
QColor ToQColor(std::uint32_t rgb) {
    return QColor(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// TColorControl: paints its whole rectangle in its entry's colour.
class TColorControl : public QWidget {
public:
    // Takes over the template placeholder's parent, name and geometry, then deletes it so the
    // swatch sits in its place.
    TColorControl(QWidget* item, const std::uint32_t& entry)
        : QWidget(item->parentWidget()), entry_(entry) {
        setObjectName(item->objectName());
        setGeometry(item->geometry());
        delete item;
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ToQColor(entry_)); }

private:
    // Read at every paint, so update() alone shows a changed table entry; the table must outlive
    // the widget.
    const std::uint32_t& entry_;
};

// The custom colour row of the chooser, kept for the whole run and never stored.
void KeepCustomColoursBlack() {
    // The reset runs once per process, so custom colours picked later in the same run stay.
    static bool set = false;
    if (!set) {
        for (int i = 0; i < QColorDialog::customCount(); ++i) {
            QColorDialog::setCustomColor(i, Qt::black);
        }
        set = true;
    }
}
} // namespace

QColor ChooseWithPlatformDialog(const QColor& initial, QWidget* parent) {
    KeepCustomColoursBlack();
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // A cancelled chooser returns an invalid colour, and the initial one is kept.
    return chosen.isValid() ? chosen : initial;
}

void RunColourDialog(QWidget* parent, ColourValues& table, const ColourChooser& choose) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateColours, parent);
    if (!dialog) {
        return;
    }
    std::vector<QWidget*> swatches;
    // One button may stand for several table entries: all of them get the chosen colour, while its
    // swatch shows only the first.
    for (const ColourButton& entry : kColourButtons) {
        QWidget* swatch = nullptr;
        if (auto* item = ControlById<QWidget>(dialog.get(), entry.swatch)) {
            swatch = new TColorControl(item, table[Index(entry.entries[0])]);
            swatches.push_back(swatch);
        }
        if (auto* button = ControlById<QPushButton>(dialog.get(), entry.button)) {
            // Captures table, choose and dialog by reference; they stay valid because exec below
            // blocks until the dialog closes.
            QObject::connect(button, &QPushButton::clicked, dialog.get(), [&, entry, swatch] {
                const QColor colour =
                    choose(ToQColor(table[Index(entry.entries[0])]), dialog.get());
                for (int i = 0; i < entry.entryCount; ++i) {
                    table[Index(entry.entries[i])] =
                        MakeRgb(colour.red(), colour.green(), colour.blue());
                }
                if (swatch != nullptr) {
                    swatch->update();
                }
            });
        }
    }
    if (auto* defaults = ControlById<QPushButton>(dialog.get(), kControlColoursDefaults)) {
        QObject::connect(defaults, &QPushButton::clicked, dialog.get(), [&] {
            // Replaces the whole table at once and repaints every swatch made above.
            table = DefaultColours();
            for (QWidget* swatch : swatches) {
                swatch->update();
            }
        });
    }
    // Changes are written to table as they are made; nothing is undone when the dialog closes.
    dialog->exec();
}

} // namespace k740
