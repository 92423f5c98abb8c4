#pragma once
// Loads models with their textures and draws their pictures on a thread of its own, so that the
// window never waits for a disk, a decoder or the renderer. Each request names everything a
// picture depends on; a request that comes while another is drawn replaces any still waiting, so
// turning a model quickly draws only the latest view. Loaded models and decoded textures are kept
// until another model is asked for.

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ltb/ltb_model.h"
#include "render/software_renderer.h"

namespace qm318 {

class GuiTaskQueue;

// How one piece is drawn: shown or not, and with which texture (a DTX file) or in the skin tone.
struct PieceChoice {
    bool shown = true;
    std::filesystem::path texture;  // empty: no texture
    bool skin = false;              // drawn in a skin tone when it has no texture
    friend bool operator==(const PieceChoice&, const PieceChoice&) = default;
};

struct ModelPieceInfo {
    std::string name;  // as stored
    RenderObjectType type = RenderObjectType::Null;
    std::vector<std::uint32_t> textureSlots;
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    bool handOrArm = false;
};

struct ModelFrameRequest {
    std::uint64_t generation = 0;
    std::filesystem::path model;
    std::size_t modelColumn = 0;
    // The texture each slot takes by default (empty where none); used when pieces is empty.
    std::vector<std::filesystem::path> slotTextures;
    std::vector<PieceChoice> pieces;  // one per piece, or empty for the defaults
    Camera camera;
    QSize size;
    bool wireframe = false;
};

struct ModelFrame {
    std::uint64_t generation = 0;
    QImage picture;  // null when the model cannot be drawn
    QString error;   // why not, or a texture that could not be read
    bool compressed = false;
    std::vector<ModelPieceInfo> pieces;
    std::vector<PieceChoice> choices;  // as drawn: the defaults when the request had none
};

// The choices a model is first drawn with: a PV model's hands and arms hidden in a skin tone, every
// other piece shown with the texture of its first slot.
std::vector<PieceChoice> defaultPieceChoices(
    const LtbModel& model, std::size_t modelColumn,
    const std::vector<std::filesystem::path>& slotTextures);

// The camera a model is first seen with: from the front left, a little above.
Camera initialModelCamera();

// A picture of `side` x `side` pixels of the model with its default choices, for a list; a null
// picture with the reason in error when the model cannot be read.
QImage modelThumbnail(const std::filesystem::path& file, std::size_t modelColumn,
                      const std::vector<std::filesystem::path>& slotTextures, int side,
                      QString& error);

class ModelRenderWorker {
public:
    // Each frame goes to `deliver` on the thread that owns tasks.
    ModelRenderWorker(GuiTaskQueue* tasks, std::function<void(ModelFrame)> deliver);
    ~ModelRenderWorker();
    ModelRenderWorker(const ModelRenderWorker&) = delete;
    ModelRenderWorker& operator=(const ModelRenderWorker&) = delete;

    void request(ModelFrameRequest request);

    // Saves the model of `request` with its pieces as chosen as a binary glTF file, after any
    // frame being drawn; `done` gets the error (empty when saved) on the tasks' thread.
    void exportGlb(ModelFrameRequest request, std::filesystem::path file,
                   std::function<void(QString error)> done);

private:
    struct Loaded;
    struct GlbJob {
        ModelFrameRequest request;
        std::filesystem::path file;
        std::function<void(QString)> done;
    };
    void run();
    const LtbModel* load(const ModelFrameRequest& request, QString& error);
    ModelFrame draw(const ModelFrameRequest& request);
    QString saveGlb(const GlbJob& job);

    GuiTaskQueue* tasks_;
    std::function<void(ModelFrame)> deliver_;
    std::unique_ptr<Loaded> loaded_;  // only the worker thread touches it
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<ModelFrameRequest> pending_;
    std::deque<GlbJob> exports_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace qm318
