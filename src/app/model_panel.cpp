/*
 * ModelPanel shows a model in its view, with an info line, a wireframe box, an export button and a
 * table of the model's pieces. Each change of camera, wireframe, shown flag or texture builds a
 * full ModelFrameRequest with a new generation and hands it to a ModelRenderWorker. The worker's
 * frames come back through the GuiTaskQueue to showFrame, which drops any frame older than the
 * latest request. The first frame of a model supplies choices_ and fills the pieces table;
 * showModel clears them so the next model starts from the worker's defaults. Export sends the
 * current choices to the same worker as a glb job.
 */
#include "app/model_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "app/gui_task_queue.h"
#include "app/model_view.h"

namespace qm318 {
namespace {

// kPieceColumns is the count of the columns before it and sizes the table; the order must match
// the header labels set in the constructor.
enum PieceColumn { kShown, kName, kSlots, kTexture, kPieceColumns };
// The data of the texture list's last item, which asks for a file.
const QString kOtherFile = QStringLiteral("*other*");

// Gives the tooltip's type word for a piece; a value outside the four listed types gives an empty
// string.
QString typeName(RenderObjectType type) {
    switch (type) {
        case RenderObjectType::Rigid: return QStringLiteral("刚体");
        case RenderObjectType::Skeletal: return QStringLiteral("骨骼");
        case RenderObjectType::VertexAnimated: return QStringLiteral("顶点动画");
        case RenderObjectType::Null: return QStringLiteral("空");
    }
    return {};
}

// Joins the slot numbers with commas, e.g. slots {0, 2} give "0,2"; no slots give an empty string.
QString slotsText(const std::vector<std::uint32_t>& textureSlots) {
    QStringList parts;
    for (const std::uint32_t slot : textureSlots)
        parts << QString::number(slot);
    return parts.join(QLatin1Char(','));
}

}  // namespace

// tasks_ is created first and is a child of the panel; the worker is created last, after all the
// wiring, with a callback that hands each frame to showFrame.
ModelPanel::ModelPanel(QWidget* parent) : QWidget(parent), tasks_(new GuiTaskQueue(this)) {
    setObjectName(QStringLiteral("模型面板"));
    view_ = new ModelView(this);
    wireframe_ = new QCheckBox(QStringLiteral("线框"), this);
    wireframe_->setObjectName(QStringLiteral("线框"));
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("模型信息"));
    info_->setWordWrap(true);
    exportButton_ = new QPushButton(QStringLiteral("导出为 glTF…"), this);
    exportButton_->setObjectName(QStringLiteral("导出为glTF"));
    exportButton_->setEnabled(false);

    // The table starts with no rows; fillPieces adds one per piece when a model's first frame
    // arrives.
    pieces_ = new QTableWidget(0, kPieceColumns, this);
    pieces_->setObjectName(QStringLiteral("部件列表"));
    pieces_->setHorizontalHeaderLabels({QStringLiteral("显示"), QStringLiteral("部件"),
                                        QStringLiteral("槽"), QStringLiteral("贴图")});
    pieces_->verticalHeader()->hide();
    pieces_->setSelectionMode(QAbstractItemView::NoSelection);
    pieces_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pieces_->horizontalHeader()->setStretchLastSection(true);
    pieces_->setMaximumHeight(160);

    auto* controls = new QHBoxLayout;
    controls->addWidget(wireframe_);
    controls->addWidget(info_, 1);
    controls->addWidget(exportButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addLayout(controls);
    layout->addWidget(pieces_);

    connect(view_, &ModelView::viewChanged, this, &ModelPanel::requestFrame);
    connect(wireframe_, &QCheckBox::toggled, this, &ModelPanel::requestFrame);
    connect(exportButton_, &QPushButton::clicked, this, &ModelPanel::exportGltf);
    // Setting check states in fillPieces also fires itemChanged, so filling_ keeps the table's own
    // construction from counting as a user's click; only the first column toggles a piece.
    connect(pieces_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != kShown) return;
        setPieceShown(item->row(), item->checkState() == Qt::Checked);
    });
    // The default chooser asks with a save dialog; setGltfFileChooser can replace it, e.g. to pick
    // a file without a dialog.
    gltfChooser_ = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出为 glTF"), suggested,
                                            QStringLiteral("glTF 二进制文件 (*.glb)"));
    };
    worker_ = std::make_unique<ModelRenderWorker>(
        tasks_, [this](ModelFrame frame) { showFrame(std::move(frame)); });
}

// Resetting the worker here stops and joins its thread first, before any other member of the panel
// is destroyed.
ModelPanel::~ModelPanel() {
    worker_.reset();
}

// Clearing choices_ makes the next frame count as the first of this model, so showFrame takes the
// worker's defaults and rebuilds the pieces table; export stays disabled until then.
void ModelPanel::showModel(const std::filesystem::path& file, std::size_t modelColumn,
                           std::vector<TextureOption> textures,
                           std::vector<std::filesystem::path> slotTextures) {
    model_ = file;
    modelColumn_ = modelColumn;
    textures_ = std::move(textures);
    slotTextures_ = std::move(slotTextures);
    choices_.clear();
    pieceInfo_.clear();
    pieces_->setRowCount(0);
    info_->clear();
    exportButton_->setEnabled(false);
    view_->setMessage(QStringLiteral("载入中…"));
    view_->resetCamera();  // asks for the first frame
}

void ModelPanel::setGltfFileChooser(std::function<QString(const QString&)> chooser) {
    gltfChooser_ = std::move(chooser);
}

// A piece index outside choices_, including any before the first frame, is ignored.
void ModelPanel::setPieceShown(int piece, bool shown) {
    if (piece < 0 || std::size_t(piece) >= choices_.size()) return;
    choices_[std::size_t(piece)].shown = shown;
    requestFrame();
}

// QCheckBox emits toggled only when the state really changes, and that signal is what requests the
// new frame.
void ModelPanel::setWireframe(bool on) {
    wireframe_->setChecked(on);
}

// Every request carries the whole state, so the worker needs nothing from earlier requests; while
// choices_ is still empty the worker draws with its defaults.
void ModelPanel::requestFrame() {
    if (model_.empty()) return;
    ModelFrameRequest request;
    request.generation = ++generation_;
    request.model = model_;
    request.modelColumn = modelColumn_;
    request.slotTextures = slotTextures_;
    request.pieces = choices_;
    request.camera = view_->camera();
    request.size = view_->pictureSize();
    request.wireframe = wireframe_->isChecked();
    worker_->request(std::move(request));
}

void ModelPanel::showFrame(ModelFrame frame) {
    if (frame.generation != generation_) return;  // a newer view is on its way
    // A null picture means the model itself could not be loaded; the pieces table is left as it
    // was.
    if (frame.picture.isNull()) {
        view_->setMessage(QStringLiteral("无法显示模型：") + frame.error);
        info_->setText(QStringLiteral("无法读取"));
        emit frameShown();
        return;
    }
    view_->showPicture(std::move(frame.picture));
    // Only the first frame of a model fills the table and adopts the worker's choices; later
    // frames keep the user's choices as they are.
    if (choices_.empty()) {
        choices_ = frame.choices;
        pieceInfo_ = frame.pieces;
        fillPieces(frame);
        exportButton_->setEnabled(true);
    }
    // The totals count every piece, hidden ones included, e.g. pieces of 100 and 50 vertices give
    // 150.
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    for (const ModelPieceInfo& piece : pieceInfo_) {
        vertices += piece.vertices;
        triangles += piece.triangles;
    }
    QString info = QStringLiteral("%1 个部件，%2 个顶点，%3 个三角形")
                       .arg(pieceInfo_.size())
                       .arg(vertices)
                       .arg(triangles);
    if (frame.compressed) info += QStringLiteral("（LZMA 压缩）");
    // A texture that could not be read still leaves a picture; its error is added on a line of its
    // own.
    if (!frame.error.isEmpty()) info += QLatin1Char('\n') + frame.error;
    info_->setText(info);
    emit frameShown();
}

// Row i pairs frame.pieces[i] with choices_[i]; both come from the same frame, which holds one of
// each per piece.
void ModelPanel::fillPieces(const ModelFrame& frame) {
    filling_ = true;
    pieces_->setRowCount(int(frame.pieces.size()));
    for (std::size_t i = 0; i < frame.pieces.size(); ++i) {
        const ModelPieceInfo& piece = frame.pieces[i];
        const PieceChoice& choice = choices_[i];
        auto* shown = new QTableWidgetItem;
        shown->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        shown->setCheckState(choice.shown ? Qt::Checked : Qt::Unchecked);
        pieces_->setItem(int(i), kShown, shown);
        // Each byte of the stored name becomes one character.
        QString name = QString::fromLatin1(piece.name.data(), qsizetype(piece.name.size()));
        if (piece.handOrArm) name += QStringLiteral("（手臂）");
        auto* nameItem = new QTableWidgetItem(name);
        nameItem->setToolTip(
            typeName(piece.type) +
            QStringLiteral("，%1 个顶点，%2 个三角形").arg(piece.vertices).arg(piece.triangles));
        pieces_->setItem(int(i), kName, nameItem);
        pieces_->setItem(int(i), kSlots, new QTableWidgetItem(slotsText(piece.textureSlots)));

        // Each item carries its file; the last one asks for another.
        auto* texture = new QComboBox(pieces_);
        // The first item carries an empty string, which pieceTextureChosen turns into an empty
        // path, i.e. no texture.
        texture->addItem(
            piece.handOrArm ? QStringLiteral("（肤色）") : QStringLiteral("（无贴图）"), QString());
        for (const TextureOption& option : textures_)
            texture->addItem(option.label, fromPath(option.file));
        texture->addItem(QStringLiteral("其他 DTX 文件…"), kOtherFile);
        // When the current texture is not among the items, findData returns -1 and the first item
        // is shown.
        texture->setCurrentIndex(std::max(0, texture->findData(fromPath(choice.texture))));
        // activated fires only on the user's choice, not on setCurrentIndex above, so filling the
        // list requests no frame.
        connect(texture, &QComboBox::activated, this,
                [this, piece = int(i)](int option) { pieceTextureChosen(piece, option); });
        pieces_->setCellWidget(int(i), kTexture, texture);
    }
    pieces_->resizeColumnsToContents();
    filling_ = false;
    emit pieceListFilled();
}

void ModelPanel::pieceTextureChosen(int piece, int option) {
    auto* combo = qobject_cast<QComboBox*>(pieces_->cellWidget(piece, kTexture));
    if (!combo || piece < 0 || std::size_t(piece) >= choices_.size()) return;
    QString file = combo->itemData(option).toString();
    // When the dialog is cancelled, the combo goes back to the piece's current texture, or to the
    // first item when that is not listed.
    if (file == kOtherFile) {
        file = QFileDialog::getOpenFileName(this, QStringLiteral("选择贴图"), {},
                                            QStringLiteral("DTX 贴图 (*.dtx *.DTX)"));
        const int before = combo->findData(fromPath(choices_[std::size_t(piece)].texture));
        if (file.isEmpty()) {
            combo->setCurrentIndex(std::max(0, before));
            return;
        }
        // Inserting at the chosen index puts the new file just before "其他 DTX 文件…", which stays
        // last, e.g. [none, A, other] with option 2 becomes [none, A, new, other] with index 2
        // current.
        combo->insertItem(option, QFileInfo(file).fileName(), file);
        combo->setCurrentIndex(option);
    }
    choices_[std::size_t(piece)].texture = std::filesystem::path(file.toStdU16String());
    requestFrame();
}

// Saves what is shown: the pieces ticked, with the textures chosen.
void ModelPanel::exportGltf() {
    // Nothing is exported before the model's first frame has supplied the choices.
    if (model_.empty() || choices_.empty()) return;
    // The suggestion keeps the model's folder and name, e.g. guns/ak.ltb suggests guns/ak.glb.
    const QString suggested =
        fromPath(model_.parent_path() / model_.stem()) + QStringLiteral(".glb");
    const QString file = gltfChooser_(suggested);
    if (file.isEmpty()) return;
    // Camera, size and generation stay unset, because the export uses only the model and the
    // pieces as chosen.
    ModelFrameRequest request;
    request.model = model_;
    request.modelColumn = modelColumn_;
    request.slotTextures = slotTextures_;
    request.pieces = choices_;
    // The button stays disabled until the callback runs, so a second export cannot be queued
    // meanwhile.
    exportButton_->setEnabled(false);
    worker_->exportGlb(std::move(request), std::filesystem::path(file.toStdU16String()),
                       [this, file](const QString& error) {
                           exportButton_->setEnabled(true);
                           lastExport_ = error.isEmpty() ? QStringLiteral("已导出：") + file
                                                         : QStringLiteral("导出失败：") + error;
                           info_->setText(lastExport_);
                           emit gltfExported(error.isEmpty());
                       });
}

}  // namespace qm318
