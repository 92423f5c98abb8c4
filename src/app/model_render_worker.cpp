/*
 * ModelRenderWorker runs one thread that waits on a condition variable for a frame request, queued
 * glb exports or the stop flag. It takes exports first, one at a time, then the single pending
 * request. Each result is posted back through the GuiTaskQueue. The Loaded cache holds the last
 * model read and its decoded textures, keyed by path, and is replaced when another model path
 * arrives. The free functions give default choices, the first camera and thumbnails, which are
 * drawn on the caller's thread without the cache.
 */
#include "app/model_render_worker.h"

#include <algorithm>
#include <map>

#include "app/gbk_qstring.h"
#include "app/gui_task_queue.h"
#include "app/reason_texts.h"
#include "assets/model_textures.h"
#include "ltb/ltb_reader.h"
#include "model_export/gltf_writer.h"
#include "platform/file_system.h"
#include "render/model_picture.h"
#include "texture/dtx_reader.h"

namespace qm318 {
namespace {

// A piece without a texture is filled with one of these colours: the skin tone for hand and arm
// pieces, grey for the rest.
constexpr Rgba8 kSkinTone{214, 170, 140, 255};
constexpr Rgba8 kUntextured{190, 190, 190, 255};
// Textures are drawn from their largest mipmap no wider or higher than this.
constexpr std::uint32_t kTextureSide = 1024;

// A failed load is kept with its problem too, so the same file is not read again while it stays in
// a map.
struct Texture {
    std::optional<RgbaImage> image;
    DtxProblem problem;  // why there is no image
};

// The texture's largest mipmap no wider or higher than `side`.
Texture loadTexture(const std::filesystem::path& file, std::uint32_t side) {
    // The callback picks the mipmap from the header; a side of UINT32_MAX picks the largest.
    DtxDecodeResult result =
        loadDtxFile(file, [side](const DtxHeader& h) { return largestMipmapAtMost(h, side); });
    return {std::move(result.image), std::move(result.problem)};
}

// Copies row by row into each scanLine, rather than as one block, so the QImage's own line stride
// is respected; the source is read as packed rows of width × 4 bytes.
QImage toQImage(const RgbaImage& image) {
    QImage picture(int(image.width), int(image.height), QImage::Format_RGBA8888);
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels.data() + y * rowBytes, rowBytes, picture.scanLine(int(y)));
    }
    return picture;
}

// Draws the model's shown pieces; textures are loaded into `textures` as they are first needed.
// Textures that cannot be read are named in `error`, and their pieces drawn without them.
QImage drawModel(const LtbModel& model, const std::vector<PieceChoice>& choices,
                 std::map<std::filesystem::path, Texture>& textures, std::uint32_t textureSide,
                 const Camera& camera, QSize size, bool wireframe, QString& error) {
    // Pieces beyond the number of choices get no look at all.
    std::vector<PieceLook> looks;
    QStringList unreadable;
    for (std::size_t i = 0; i < model.pieces.size() && i < choices.size(); ++i) {
        const PieceChoice& choice = choices[i];
        PieceLook look;
        look.shown = choice.shown;
        look.colour = choice.skin ? kSkinTone : kUntextured;
        // Hidden pieces never load a texture.
        if (choice.shown && !choice.texture.empty()) {
            // try_emplace adds an empty entry once per path, and the load runs only then, so
            // pieces sharing a file decode it once. A pointer to the image stays valid, because
            // map nodes do not move.
            auto [it, added] = textures.try_emplace(choice.texture);
            if (added) it->second = loadTexture(choice.texture, textureSide);
            if (it->second.image) {
                look.texture = &*it->second.image;
            } else {
                unreadable << QStringLiteral("%1：%2").arg(fromPath(choice.texture),
                                                           dtxProblemText(it->second.problem));
            }
        }
        looks.push_back(look);
    }
    RenderSettings settings;
    // A zero or negative size is drawn as 1 pixel.
    settings.width = std::uint32_t(std::max(1, size.width()));
    settings.height = std::uint32_t(std::max(1, size.height()));
    settings.camera = camera;
    settings.wireframe = wireframe;
    // error is set only when some texture failed; otherwise the caller's value is left unchanged.
    if (!unreadable.isEmpty())
        error = QStringLiteral("贴图无法读取：") + unreadable.join(QStringLiteral("；"));
    return toQImage(renderModel(model, looks, settings));
}

}  // namespace

// Yaw 60 and pitch 15 degrees; every other camera field keeps its default.
Camera initialModelCamera() {
    Camera camera;
    camera.yawDegrees = 60;
    camera.pitchDegrees = 15;
    return camera;
}

// Hand and arm pieces are hidden with no texture. Other pieces take the texture of their first
// slot when that slot is within slotTextures, e.g. slot 3 with two slot textures gives none.
std::vector<PieceChoice> defaultPieceChoices(
    const LtbModel& model, std::size_t modelColumn,
    const std::vector<std::filesystem::path>& slotTextures) {
    std::vector<PieceChoice> choices;
    for (const LtbPiece& piece : model.pieces) {
        PieceChoice choice;
        choice.skin = isHandOrArmPiece(piece, modelColumn);
        choice.shown = !choice.skin;
        if (!piece.textureSlots.empty() && piece.textureSlots[0] < slotTextures.size())
            choice.texture = slotTextures[piece.textureSlots[0]];
        if (choice.skin) choice.texture.clear();
        choices.push_back(std::move(choice));
    }
    return choices;
}

// Reads the model afresh and loads textures at twice the side, e.g. side 128 uses mipmaps of at
// most 256.
QImage modelThumbnail(const std::filesystem::path& file, std::size_t modelColumn,
                      const std::vector<std::filesystem::path>& slotTextures, int side,
                      QString& error) {
    const LtbReadResult read = loadLtbFile(file);
    if (!read.model) {
        error = fromUtf8(read.error);
        return {};
    }
    std::map<std::filesystem::path, Texture> textures;
    const std::vector<PieceChoice> choices =
        defaultPieceChoices(*read.model, modelColumn, slotTextures);
    return drawModel(*read.model, choices, textures, std::uint32_t(side) * 2, initialModelCamera(),
                     QSize(side, side), false, error);
}

// A read that failed is kept too, with an empty model and its error, so the same path is not read
// again.
struct ModelRenderWorker::Loaded {
    std::filesystem::path path;
    std::optional<LtbModel> model;
    std::string error;
    std::map<std::filesystem::path, Texture> textures;
};

// thread_ is declared last, so it starts run() only after every other member exists.
ModelRenderWorker::ModelRenderWorker(GuiTaskQueue* tasks, std::function<void(ModelFrame)> deliver)
    : tasks_(tasks), deliver_(std::move(deliver)), thread_([this] { run(); }) {}

// The stop flag is set under the lock; run returns at its next check, leaving any waiting request
// or export undone, and join waits for a job already under way.
ModelRenderWorker::~ModelRenderWorker() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

// Replaces any request the thread has not taken yet.
void ModelRenderWorker::request(ModelFrameRequest request) {
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(request);
    }
    wake_.notify_one();
}

void ModelRenderWorker::exportGlb(ModelFrameRequest request, std::filesystem::path file,
                                  std::function<void(QString)> done) {
    {
        const std::lock_guard lock(mutex_);
        exports_.push_back({std::move(request), std::move(file), std::move(done)});
    }
    wake_.notify_one();
}

void ModelRenderWorker::run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        // A request or export that arrives before the wait is still seen, because the predicate is
        // checked under the lock.
        wake_.wait(lock, [this] { return stop_ || pending_ || !exports_.empty(); });
        if (stop_) return;
        // A queued export goes before the pending frame; a frame already being drawn finishes
        // first.
        if (!exports_.empty()) {
            GlbJob job = std::move(exports_.front());
            exports_.pop_front();
            lock.unlock();
            QString error = saveGlb(job);
            tasks_->post([done = std::move(job.done), error = std::move(error)] { done(error); });
            continue;
        }
        // The lock is released before drawing, so new requests can replace the pending one
        // meanwhile.
        ModelFrameRequest request = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        ModelFrame frame = draw(request);
        tasks_->post([deliver = deliver_, frame = std::move(frame)]() mutable {
            deliver(std::move(frame));
        });
    }
}

// The cache is reused for the same path; another path replaces it, dropping the old model and its
// textures.
const LtbModel* ModelRenderWorker::load(const ModelFrameRequest& request, QString& error) {
    if (!loaded_ || loaded_->path != request.model) {
        loaded_ = std::make_unique<Loaded>();
        loaded_->path = request.model;
        LtbReadResult read = loadLtbFile(request.model);
        loaded_->model = std::move(read.model);
        loaded_->error = std::move(read.error);
    }
    if (!loaded_->model) error = fromUtf8(loaded_->error);
    return loaded_->model ? &*loaded_->model : nullptr;
}

QString ModelRenderWorker::saveGlb(const GlbJob& job) {
    QString error;
    const LtbModel* model = load(job.request, error);
    if (!model) return error;
    // The request's choices are used only when there is one per piece of the model; otherwise the
    // defaults are.
    const std::vector<PieceChoice> choices =
        job.request.pieces.size() == model->pieces.size()
            ? job.request.pieces
            : defaultPieceChoices(*model, job.request.modelColumn, job.request.slotTextures);
    // The textures as drawn, at their full size.
    std::map<std::filesystem::path, Texture> textures;
    // These textures are loaded at full size into a map of their own, not the drawing cache.
    std::vector<PieceLook> looks;
    std::vector<std::string> textureNames;
    for (const PieceChoice& choice : choices) {
        PieceLook look;
        look.shown = choice.shown;
        look.colour = choice.skin ? kSkinTone : kUntextured;
        // The name stays empty when no texture is used, so textureNames keeps one entry per look
        // in the same order.
        std::string textureName;
        if (choice.shown && !choice.texture.empty()) {
            auto [it, added] = textures.try_emplace(choice.texture);
            if (added) it->second = loadTexture(choice.texture, UINT32_MAX);
            if (it->second.image) {
                look.texture = &*it->second.image;
                const std::u8string stem = choice.texture.stem().u8string();
                textureName.assign(stem.begin(), stem.end());
            }
        }
        looks.push_back(look);
        textureNames.push_back(std::move(textureName));
    }
    // The glb takes the model's file stem as its name, its UTF-8 bytes copied into a std::string.
    const std::u8string name = job.request.model.stem().u8string();
    const GlbExport glb =
        qm318::exportGlb(*model, looks, std::string(name.begin(), name.end()), textureNames);
    if (!glb.error.empty()) return fromUtf8(glb.error);
    if (!writeFileAtomically(job.file, glb.bytes)) return QStringLiteral("无法写入文件");
    return {};
}

// The frame carries the request's generation, so the panel can drop it if it is stale; when the
// model cannot be loaded, the picture stays null and the error is set.
ModelFrame ModelRenderWorker::draw(const ModelFrameRequest& request) {
    ModelFrame frame;
    frame.generation = request.generation;
    const LtbModel* loadedModel = load(request, frame.error);
    if (!loadedModel) return frame;
    const LtbModel& model = *loadedModel;
    frame.compressed = model.compressed;
    // Triangles are counted as indices / 3, e.g. 36 indices give 12.
    for (const LtbPiece& piece : model.pieces) {
        frame.pieces.push_back({piece.name, piece.type, piece.textureSlots, piece.positions.size(),
                                piece.indices.size() / 3,
                                isHandOrArmPiece(piece, request.modelColumn)});
    }
    frame.choices = request.pieces.size() == model.pieces.size()
                        ? request.pieces
                        : defaultPieceChoices(model, request.modelColumn, request.slotTextures);

    // Drawing uses the cached textures at kTextureSide, so turning the model does not decode them
    // again.
    frame.picture = drawModel(model, frame.choices, loaded_->textures, kTextureSide, request.camera,
                              request.size, request.wireframe, frame.error);
    return frame;
}

}  // namespace qm318
