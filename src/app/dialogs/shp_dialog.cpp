// Shape prediction dialog: the five level names from the text library, the preselected level,
// and the choice handed back whether the dialog ends with OK or Cancel.
#include "app/dialogs/shp_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <memory>

#include "analysis/shape_prediction.h"
#include "app/dialogs/template_dialog.h"
#include "app/resources/resource_library.h"
#include "ids/control_ids.h"
#include "texts/texts.h"

namespace k740 {

namespace {} // namespace

void RunShpDialog(QWidget* parent, ShapePrediction& shp) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateShapePrediction, parent);
    auto* list = ControlById<QComboBox>(dialog.get(), kControlShapePredictionLevel);
    if (dialog == nullptr || list == nullptr) {
        return;
    }
    for (int id : ShapePrediction::kItemTexts) {
        list->addItem(QString::fromUtf8(TextById(id)).left(64));
    }
    list->setCurrentIndex(shp.DialogOpened());
    if (auto* middle = ControlById<QPushButton>(dialog.get(), kControlShapePredictionMiddle)) {
        QObject::connect(middle, &QPushButton::clicked, list,
                         [list] { list->setCurrentIndex(ShapePrediction::kButtonItem); });
    }
    const bool ok = dialog->exec() == QDialog::Accepted;
    shp.DialogClosed(list->currentIndex(), ok);
}

} // namespace k740
