#include "model_export/gltf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>  // tinygltf's file writers, never called, still compile
#include <sstream>

#include "texture/png_writer.h"

// tinygltf's code is compiled here once. It builds the JSON and the binary chunk in memory and
// neither reads nor writes a file, nor an image: the tool's own layers do.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace qm318 {
namespace {

// The model being put together, with its one buffer: the binary chunk.
class GltfBuilder {
public:
    GltfBuilder() { gltf_.buffers.emplace_back(); }

    tinygltf::Model& gltf() { return gltf_; }

    // A buffer view of the bytes, starting on a 4-byte boundary as every accessor must.
    int addView(const void* bytes, std::size_t size, int target) {
        std::vector<unsigned char>& data = gltf_.buffers[0].data;
        data.resize((data.size() + 3) / 4 * 4, 0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = size;
        view.target = target;
        const auto* first = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), first, first + size);
        gltf_.bufferViews.push_back(std::move(view));
        return int(gltf_.bufferViews.size() - 1);
    }

    // An accessor of floats, `components` of them a value (2 or 3), with their box when asked.
    int addFloats(const std::vector<float>& values, int components, bool box) {
        tinygltf::Accessor accessor;
        accessor.bufferView =
            addView(values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        accessor.count = values.size() / std::size_t(components);
        accessor.type = components == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
        if (box) {
            accessor.minValues.assign(values.begin(), values.begin() + components);
            accessor.maxValues = accessor.minValues;
            for (std::size_t i = 0; i < values.size(); ++i) {
                double& low = accessor.minValues[i % std::size_t(components)];
                double& high = accessor.maxValues[i % std::size_t(components)];
                low = std::min(low, double(values[i]));
                high = std::max(high, double(values[i]));
            }
        }
        return add(std::move(accessor));
    }

    int addIndices(const std::vector<std::uint16_t>& indices) {
        tinygltf::Accessor accessor;
        accessor.bufferView = addView(indices.data(), indices.size() * sizeof(std::uint16_t),
                                      TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        accessor.count = indices.size();
        accessor.type = TINYGLTF_TYPE_SCALAR;
        return add(std::move(accessor));
    }

    // The texture of an image, made once per image.
    int textureOf(const RgbaImage& image, const std::string& name) {
        const auto known = std::find(images_.begin(), images_.end(), &image);
        if (known != images_.end()) return int(known - images_.begin());
        const std::string png = encodePng(image);
        if (png.empty()) return -1;
        if (gltf_.samplers.empty()) {
            tinygltf::Sampler sampler;
            sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
            sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
            gltf_.samplers.push_back(std::move(sampler));
        }
        tinygltf::Image gltfImage;
        gltfImage.name = name;
        gltfImage.mimeType = "image/png";
        gltfImage.bufferView = addView(png.data(), png.size(), 0);
        gltf_.images.push_back(std::move(gltfImage));
        tinygltf::Texture texture;
        texture.name = name;
        texture.sampler = 0;
        texture.source = int(gltf_.images.size() - 1);
        gltf_.textures.push_back(std::move(texture));
        images_.push_back(&image);
        return int(gltf_.textures.size() - 1);
    }

private:
    int add(tinygltf::Accessor accessor) {
        gltf_.accessors.push_back(std::move(accessor));
        return int(gltf_.accessors.size() - 1);
    }

    tinygltf::Model gltf_;
    std::vector<const RgbaImage*> images_;  // the image of each texture
};

std::vector<float> positionsOf(const LtbPiece& piece) {
    std::vector<float> values;
    values.reserve(piece.positions.size() * 3);
    for (const Vec3 p : piece.positions) {
        const Vec3 v = toRightHanded(p);
        values.insert(values.end(), {v.x, v.y, v.z});
    }
    return values;
}

// Unit normals, or none when one has no direction.
std::vector<float> normalsOf(const LtbPiece& piece) {
    std::vector<float> values;
    values.reserve(piece.normals.size() * 3);
    for (const Vec3 n : piece.normals) {
        const Vec3 v = toRightHanded(n);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (!(length > 0) || !std::isfinite(length)) return {};
        values.insert(values.end(), {v.x / length, v.y / length, v.z / length});
    }
    return values;
}

// glTF's UVs begin at the texture's top left, as the game's do.
std::vector<float> uvsOf(const LtbPiece& piece) {
    std::vector<float> values;
    values.reserve(piece.uvs.size() * 2);
    for (const Vec2 uv : piece.uvs)
        values.insert(values.end(), {uv.u, uv.v});
    return values;
}

// Z negated: the corners in the other order keep each triangle facing out.
std::vector<std::uint16_t> indicesOf(const LtbPiece& piece) {
    std::vector<std::uint16_t> indices;
    indices.reserve(piece.indices.size());
    for (std::size_t t = 0; t + 3 <= piece.indices.size(); t += 3)
        indices.insert(indices.end(),
                       {piece.indices[t], piece.indices[t + 2], piece.indices[t + 1]});
    return indices;
}

// glTF's colour factors are linear; the colour is sRGB, as shown on screen. Rounded to six
// decimals, so that the file does not depend on the last bit of the platform's pow.
double linearOf(std::uint8_t srgb) {
    const double c = srgb / 255.0;
    const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return std::round(linear * 1e6) / 1e6;
}

tinygltf::Material materialOf(GltfBuilder& builder, const PieceLook& look, const std::string& name,
                              const std::string& textureName) {
    tinygltf::Material material;
    material.name = name;
    material.doubleSided = false;
    tinygltf::PbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
    pbr.metallicFactor = 0;
    pbr.roughnessFactor = 0.8;
    if (look.texture != nullptr) {
        pbr.baseColorTexture.index = builder.textureOf(*look.texture, textureName);
    } else {
        const Rgba8 c = look.colour;
        pbr.baseColorFactor = {linearOf(c.r), linearOf(c.g), linearOf(c.b), c.a / 255.0};
        if (c.a < 255) material.alphaMode = "BLEND";
    }
    return material;
}

tinygltf::Primitive primitiveOf(GltfBuilder& builder, const LtbPiece& piece, int material) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = material;
    primitive.attributes["POSITION"] = builder.addFloats(positionsOf(piece), 3, true);
    if (const std::vector<float> normals = normalsOf(piece); !normals.empty())
        primitive.attributes["NORMAL"] = builder.addFloats(normals, 3, false);
    primitive.attributes["TEXCOORD_0"] = builder.addFloats(uvsOf(piece), 2, false);
    primitive.indices = builder.addIndices(indicesOf(piece));
    return primitive;
}

}  // namespace

GlbExport exportGlb(const LtbModel& model, std::span<const PieceLook> looks, std::string_view name,
                    std::span<const std::string> textureNames) {
    GlbExport result;
    result.error = exportProblem(model, looks);
    if (!result.error.empty()) return result;

    std::vector<std::string> pieceNames;
    for (const LtbPiece& piece : model.pieces)
        pieceNames.push_back(piece.name);
    // Names go into the JSON as UTF-8; the pieces' are bytes, and safe names keep it valid.
    pieceNames = uniqueSafeNames(pieceNames, "piece");

    GltfBuilder builder;
    tinygltf::Model& gltf = builder.gltf();
    gltf.asset.version = "2.0";
    gltf.asset.generator = "qm318";
    tinygltf::Mesh mesh;
    mesh.name = name.empty() ? "model" : safeName(name);
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        if (!isExported(model, looks, i)) continue;
        tinygltf::Material material = materialOf(builder, lookOf(looks, i), pieceNames[i],
                                                 safeName(textureNameOf(textureNames, i)));
        if (material.pbrMetallicRoughness.baseColorTexture.index < 0 &&
            lookOf(looks, i).texture != nullptr) {
            result.error =
                "the texture of piece " + std::to_string(i) + " cannot be encoded as PNG";
            return result;
        }
        gltf.materials.push_back(std::move(material));
        mesh.primitives.push_back(
            primitiveOf(builder, model.pieces[i], int(gltf.materials.size() - 1)));
    }
    gltf.meshes.push_back(std::move(mesh));

    tinygltf::Node node;
    node.name = gltf.meshes[0].name;
    node.mesh = 0;
    gltf.nodes.push_back(std::move(node));
    tinygltf::Scene scene;
    scene.nodes = {0};
    gltf.scenes.push_back(std::move(scene));
    gltf.defaultScene = 0;

    std::ostringstream glb;
    try {
        tinygltf::TinyGLTF writer;
        if (!writer.WriteGltfSceneToStream(&gltf, glb, false, true) || !glb) {
            result.error = "the glTF file cannot be made";
            return result;
        }
    } catch (const std::exception& error) {
        result.error = std::string("the glTF file cannot be made: ") + error.what();
        return result;
    }
    result.bytes = std::move(glb).str();
    return result;
}

}  // namespace qm318
