#pragma once
// A model of the weapon in 3D: the turnable picture, a wireframe switch, the model's pieces with a
// check box each and the texture each is drawn with, and "导出为 glTF…" to save what is shown.

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/model_render_worker.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qm318 {

class GuiTaskQueue;
class ModelView;

// A texture of the weapon that the pieces can be drawn with.
struct TextureOption {
    QString label;
    std::filesystem::path file;
};

class ModelPanel : public QWidget {
    Q_OBJECT
public:
    explicit ModelPanel(QWidget* parent = nullptr);
    ~ModelPanel() override;

    // Shows a model found at `file` from the table's column `modelColumn`: `textures` are the
    // weapon's textures found, `slotTextures` the one each slot takes by default.
    void showModel(const std::filesystem::path& file, std::size_t modelColumn,
                   std::vector<TextureOption> textures,
                   std::vector<std::filesystem::path> slotTextures);
    // Where "导出为 glTF…" saves (asks the user by default).
    void setGltfFileChooser(std::function<QString(const QString& suggested)> chooser);

    ModelView* view() const { return view_; }
    const std::vector<PieceChoice>& choices() const { return choices_; }
    void setPieceShown(int piece, bool shown);
    void setWireframe(bool on);

signals:
    void frameShown();  // a picture (or the reason there is none) came for the latest request
    void pieceListFilled();
    void gltfExported(bool saved);

private:
    void requestFrame();
    void showFrame(ModelFrame frame);
    void fillPieces(const ModelFrame& frame);
    void pieceTextureChosen(int piece, int option);
    void exportGltf();

    GuiTaskQueue* tasks_ = nullptr;
    ModelView* view_ = nullptr;
    QCheckBox* wireframe_ = nullptr;
    QLabel* info_ = nullptr;
    QTableWidget* pieces_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    std::filesystem::path model_;
    std::size_t modelColumn_ = 0;
    std::vector<TextureOption> textures_;
    std::vector<std::filesystem::path> slotTextures_;
    std::vector<PieceChoice> choices_;  // empty until the model's first frame
    std::vector<ModelPieceInfo> pieceInfo_;
    std::uint64_t generation_ = 0;
    bool filling_ = false;
    std::function<QString(const QString&)> gltfChooser_;
    QString lastExport_;
    std::unique_ptr<ModelRenderWorker> worker_;  // last: it ends before what it posts to
};

}  // namespace qm318
