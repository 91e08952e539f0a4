/*
 * Turns a draw list into one vertex array of textured, tinted triangles and hands it to WebGL in
 * as few draw calls as the drawing order allows. Each present compares the list with what the
 * canvas shows, fits the layout, clears, then sends world items and overlay items through quad,
 * which collects corners until the texture changes and flush draws them. The frame counter is
 * handed to the sprite and text caches with each request, so that art long out of use can be
 * freed. The GL objects are made in setUp, which runs at construction and again after a lost
 * context.
 */
#include "WebGlRenderer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "Browser.h"

namespace engine::backends::web {
namespace {

// Rasters and texts not drawn for this many frames are freed (checked once a second or so).
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kEvictEvery = 60;
constexpr int kFloatsPerVertex = 8;  // x, y (clip space), u, v, r, g, b, a (premultiplied)

// Positions arrive already in clip space, worked out on the CPU, so there is no matrix uniform and
// quads with different places and turns can share one draw call.
const char* kVertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aUv;
attribute vec4 aColor;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPosition, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
})";

// Textures hold premultiplied colour, so the tint is premultiplied too.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUv) * vColor;
})";

// NaN and both infinities become 0, since clamp alone would let NaN through to the colour; finite
// values are cut to 0..1.
float unit(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

// A failure is only reported here: the shader is returned either way, and the link check in setUp
// is what tells whether the program can draw.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::cerr << "[error] drawing: a shader does not compile: " << log << "\n";
    }
    return shader;
}

}  // namespace

// sprites_ is built from config_, not from the moved-from parameter, so config_ has to stay
// declared before it. setUp comes before prepareAll because it sets the texture size limit and the
// upload mode that sprites rely on.
WebGlRenderer::WebGlRenderer(RenderConfig config) : config_(std::move(config)), sprites_(config_.sprites) {
    referenceWidth_ = config_.referenceWidth;
    referenceHeight_ = config_.referenceHeight;
    setUp();
    sprites_.prepareAll();
    lodestar_font_prepare(config_.fontPath.c_str());
}

WebGlRenderer::~WebGlRenderer() {
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &buffer_);
    glDeleteProgram(program_);
}

// Whatever lives in the GL context and belongs to the renderer itself has to be made here, or it
// would be missing after contextRestored.
void WebGlRenderer::setUp() {
    program_ = glCreateProgram();
    glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) std::cerr << "[error] drawing: the shaders do not link; nothing is drawn\n";
    positionAttribute_ = glGetAttribLocation(program_, "aPosition");
    uvAttribute_ = glGetAttribLocation(program_, "aUv");
    colorAttribute_ = glGetAttribLocation(program_, "aColor");
    glGenBuffers(1, &buffer_);

    // Every texture holds premultiplied colour, whether the browser drew it or it came as pixels.
    constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;  // WebGL's UNPACK_PREMULTIPLY_ALPHA_WEBGL
    glPixelStorei(kUnpackPremultiplyAlpha, GL_TRUE);

    // Plain rectangles of the overlay are the white texture, tinted.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; without them, this texture would count as
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLint maxTexture = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // A device that allows 8192 is still held to 4096, which bounds the memory a single sprite can
    // take.
    sprites_.setMaxTextureSize(std::clamp(maxTexture, 64, 4096));
}

// Old texture names mean nothing in the new context, so they are forgotten, not deleted. This
// happens before setUp, as the new context may hand out the same numbers again. The zeroed size
// makes the next present draw even if the list is unchanged.
void WebGlRenderer::contextRestored() {
    shownWidth_ = shownHeight_ = 0;  // drawn anew
    sprites_.forgetTextures();
    texts_.forgetTextures();
    batchTexture_ = 0;
    vertices_.clear();
    setUp();
}

// World to layout to canvas: with 80 reference pixels per unit, a half width of 240 and the camera
// at 0, world x 1 is layout x 320, which the letterbox then scales and shifts.
float WebGlRenderer::View::toOutputX(const Vec2& world) const {
    return box.toOutputX(halfWidth + (world.x - camera.x) * referenceUnit);
}

float WebGlRenderer::View::toOutputY(const Vec2& world) const {
    return box.toOutputY(halfHeight - (world.y - camera.y) * referenceUnit);  // world y is up, pixels go down
}

void WebGlRenderer::present(const DrawList& frame) {
    int outputWidth = 1, outputHeight = 1;
    lodestar_canvas_size(&outputWidth, &outputHeight);
    // The canvas keeps its picture between frames (a resize clears it, and so does a lost context).
    presented_ = !shownWhole_ || outputWidth != shownWidth_ || outputHeight != shownHeight_ || !(frame == shown_);
    // Returning before the counter moves means frame_ counts drawn frames only, so a still picture
    // does not age the cached textures.
    if (!presented_) return;
    ++frame_;
    // Both results are dropped, so that the counts taken after the drawing speak of this frame
    // alone.
    sprites_.takeWaiting();
    sprites_.takeStandIns();
    referenceWidth_ = frame.screenWidth > 0 ? frame.screenWidth : config_.referenceWidth;
    referenceHeight_ = frame.screenHeight > 0 ? frame.screenHeight : config_.referenceHeight;

    View view;
    view.box = box_ = Letterbox::fit(outputWidth, outputHeight, referenceWidth_, referenceHeight_);
    // orthographicSize is half the visible height in world units: a layout 800 high with size 5
    // gives 80 pixels per unit. Without a positive size, 5 is assumed.
    view.referenceUnit = frame.orthographicSize > 0
                             ? static_cast<float>(referenceHeight_) / (2 * frame.orthographicSize)
                             : static_cast<float>(referenceHeight_) / 10.0f;
    view.unitPixels = view.referenceUnit * view.box.scale;
    view.camera = frame.cameraPosition;
    view.halfWidth = static_cast<float>(referenceWidth_) * 0.5f;
    view.halfHeight = static_cast<float>(referenceHeight_) * 0.5f;
    view.outputWidth = static_cast<float>(outputWidth);
    view.outputHeight = static_cast<float>(outputHeight);

    // Bars in a darker shade of the scene's background, then the background itself; everything
    // after is cut to the layout.
    const Color& bg = frame.clearColor;
    glViewport(0, 0, outputWidth, outputHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(unit(bg.r * 0.4f), unit(bg.g * 0.4f), unit(bg.b * 0.4f), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL measures the scissor box from the bottom, the letterbox from the top: in an output 900
    // high, a box 800 high at offset 20 starts 80 from the bottom.
    glScissor(view.box.offsetX, outputHeight - view.box.offsetY - view.box.height, view.box.width,
              view.box.height);
    glClearColor(unit(bg.r), unit(bg.g), unit(bg.b), 1);
    glClear(GL_COLOR_BUFFER_BIT);

    glUseProgram(program_);
    glEnable(GL_BLEND);
    // Colours are already multiplied by their alpha, so the source factor is one; multiplying by
    // alpha again would darken soft edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    // A flat overlay over the whole layout at full opacity (a fade at its darkest) hides everything
    // drawn before it: none of that is drawn, and none of its art is made for this frame.
    std::size_t firstOverlay = frame.overlay.size();
    while (firstOverlay > 0 && !hidesLayout(frame.overlay[firstOverlay - 1])) --firstOverlay;
    // The search stops one past the last hiding item. If index 2 of 4 hides the layout, it stops
    // at 3, and items 2 and 3 are drawn; at 0 nothing hides, and the world is drawn first.
    if (firstOverlay > 0) {
        --firstOverlay;
    } else {
        for (const DrawItem& item : frame.items) {
            if (item.kind == DrawItem::Kind::Sprite) drawSprite(item, view);
            else drawText(item, view);
        }
    }
    for (std::size_t i = firstOverlay; i < frame.overlay.size(); ++i) drawOverlay(frame.overlay[i], view);
    flush();
    const int waiting = sprites_.takeWaiting();
    // Anything still waiting or stood in for keeps this false, so the next present draws even an
    // identical list.
    shownWhole_ = waiting == 0 && sprites_.takeStandIns() == 0;
    shown_ = frame;
    shownWidth_ = outputWidth;
    shownHeight_ = outputHeight;
    lodestar_page_frame(waiting);

    // The second condition keeps the unsigned subtraction from wrapping. The first eviction is at
    // frame 360, with 60 as the limit. It runs after flush, when no collected quad needs its
    // texture any more.
    if (frame_ % kEvictEvery == 0 && frame_ > kKeepFrames) {
        sprites_.evictUnusedSince(frame_ - kKeepFrames);
        texts_.evictUnusedSince(frame_ - kKeepFrames);
    }
}

bool WebGlRenderer::screenshot(const DrawList&, const std::string& pngPath) {
    std::cerr << "[error] screenshot " << pngPath << ": not in the browser (take one of the page instead)\n";
    return false;
}

void WebGlRenderer::drawSprite(const DrawItem& item, const View& view) {
    float width = std::fabs(item.size.x) * view.unitPixels;
    float height = std::fabs(item.size.y) * view.unitPixels;
    // Written as negated comparisons so that NaN sizes and alphas are turned away too.
    if (!(width >= 0.5f && height >= 0.5f) || !(item.color.a > 0)) return;
    float cx = view.toOutputX(item.center), cy = view.toOutputY(item.center);
    // Half the diagonal covers the sprite at any rotation: 30 by 40 pixels reach 25 from the
    // centre.
    float reach = 0.5f * std::hypot(width, height);
    const Letterbox& b = view.box;
    if (cx + reach < b.offsetX || cx - reach > b.offsetX + b.width || cy + reach < b.offsetY ||
        cy - reach > b.offsetY + b.height)
        return;  // entirely outside the layout
    GLuint texture = sprites_.get(item.sprite, width, height, frame_);
    if (!texture) return;
    quad(texture, cx, cy, -width * 0.5f, -height * 0.5f, width, height, item.rotation, item.size.x < 0,
         item.size.y < 0, item.color, view);
}

void WebGlRenderer::drawText(const DrawItem& item, const View& view) {
    float linePixels = std::fabs(item.size.y) * view.unitPixels;
    if (item.text.empty() || !(linePixels >= 1.0f) || !(item.color.a > 0)) return;
    const TextTextures::Text* text = texts_.get(item.text, linePixels, item.align, frame_);
    if (!text) return;
    // Wider than the room its layout gives it (a long translation), it is drawn smaller to fit.
    const float room = item.room * view.unitPixels;
    // Captures the pointer by reference, so after the text is fetched again at a smaller size it
    // measures the new raster.
    auto inkWidth = [&text] { return static_cast<float>(text->width - 2 * text->margin); };
    // Ink 250 wide at 40 pixels a line, with room for 200, is fetched again at 32. A room of 0 or
    // less sets no limit.
    if (const float wide = inkWidth() * linePixels / text->lineHeight; room > 0 && wide > room) {
        linePixels *= room / wide;
        if (!(linePixels >= 1.0f) || !(text = texts_.get(item.text, linePixels, item.align, frame_))) return;
    }
    float scale = linePixels / text->lineHeight;
    if (room > 0 && inkWidth() > 0) scale = std::min(scale, room / inkWidth());  // a smaller size's hinting
    float width = static_cast<float>(text->width) * scale;
    float height = static_cast<float>(text->height) * scale;
    float margin = static_cast<float>(text->margin) * scale;
    float inked = width - 2 * margin;
    // The anchor is the left end, the centre or the right end of the text, turned about.
    float start = item.align < 0 ? 0 : item.align > 0 ? -inked : -inked * 0.5f;
    quad(text->texture, view.toOutputX(item.center), view.toOutputY(item.center), start - margin, -height * 0.5f,
         width, height, item.rotation, false, false, item.color, view);
}

// Compares in layout pixels, so present must have set the reference size for this frame first.
bool WebGlRenderer::hidesLayout(const OverlayItem& item) {
    const bool flat = item.sprite.empty() || sprites_.solid(item.sprite);
    return flat && item.color.a >= 1 && item.x <= 0 && item.y <= 0 &&
           item.x + item.w >= static_cast<float>(referenceWidth_) && item.y + item.h >= static_cast<float>(referenceHeight_);
}

void WebGlRenderer::drawOverlay(const OverlayItem& item, const View& view) {
    float x = view.box.toOutputX(item.x), y = view.box.toOutputY(item.y);
    float w = item.w * view.box.scale, h = item.h * view.box.scale;
    if (!(w > 0 && h > 0) || !(item.color.a > 0)) return;
    // Art of one colour is a tinted rectangle: no raster the size of the screen for a fade.
    const bool flat = item.sprite.empty() || sprites_.solid(item.sprite);
    GLuint texture = flat ? white_ : sprites_.get(item.sprite, w, h, frame_);
    if (!texture) return;
    quad(texture, x, y, 0, 0, w, h, 0, false, false, item.color, view);
}

void WebGlRenderer::quad(GLuint texture, float pivotX, float pivotY, float offsetX, float offsetY, float w,
                         float h, float degrees, bool flipX, bool flipY, const Color& color, const View& view) {
    // Collected quads are drawn before the texture changes, which also keeps later items on top of
    // earlier ones.
    if (texture != batchTexture_) {
        flush();
        batchTexture_ = texture;
    }
    // Counter-clockwise on screen, in pixels that grow downwards.
    float radians = degrees * 3.14159265358979f / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    float v0 = flipY ? 1.0f : 0.0f, v1 = 1.0f - v0;
    const Corner corners[4] = {{offsetX, offsetY, u0, v0},
                               {offsetX + w, offsetY, u1, v0},
                               {offsetX + w, offsetY + h, u1, v1},
                               {offsetX, offsetY + h, u0, v1}};
    float a = unit(color.a);
    // Half-transparent pure red becomes 0.5, 0, 0, 0.5.
    float r = unit(color.r) * a, g = unit(color.g) * a, bl = unit(color.b) * a;
    for (int i : {0, 1, 2, 0, 2, 3}) {
        const Corner& k = corners[i];
        // At 90 degrees a corner at (10, 0) lands 10 pixels above the pivot, which is
        // counter-clockwise with y growing downwards.
        float x = pivotX + k.x * c + k.y * s;
        float y = pivotY - k.x * s + k.y * c;
        // Pixel 0 maps to -1 and the full width to 1; y is turned over, so the top edge is 1.
        vertices_.insert(vertices_.end(), {2.0f * x / view.outputWidth - 1.0f, 1.0f - 2.0f * y / view.outputHeight,
                                           k.u, k.v, r, g, bl, a});
    }
}

// batchTexture_ is kept, so later quads with the same texture simply start a new batch.
void WebGlRenderer::flush() {
    if (vertices_.empty() || !batchTexture_) {
        vertices_.clear();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(positionAttribute_);
    glVertexAttribPointer(positionAttribute_, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(uvAttribute_);
    // With a buffer bound, the pointer is a byte offset into it: u starts at byte 8 and colour at
    // 16 of each 32-byte vertex.
    glVertexAttribPointer(uvAttribute_, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(colorAttribute_);
    glVertexAttribPointer(colorAttribute_, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
    vertices_.clear();
}

}  // namespace engine::backends::web
