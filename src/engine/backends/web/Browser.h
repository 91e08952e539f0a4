#pragma once
// The functions of browser.js, the browser's side of the web backend.
extern "C" {
void lodestar_image_prepare(const char* path);
int lodestar_image_size(const char* path, int* width, int* height, char* why);
int lodestar_image_solid(const char* path);  // 1 one opaque colour all over, 0 not, -1 not read yet
unsigned lodestar_image_texture(const char* path, int width, int height);
void lodestar_font_prepare(const char* path);
float lodestar_font_line_height();
unsigned lodestar_text_texture(const char* text, int size, int align, int* metrics);  // width, height, line, margin
int lodestar_assets_pending(int* total);

void lodestar_canvas_start(float maxDensity);
void lodestar_loop_start();  // calls lodestar_frame() whenever a frame is due
void lodestar_loop_wake();   // the next frame now, however still the picture
void lodestar_canvas_size(int* width, int* height);
int lodestar_input_next(float* x, float* y);
void lodestar_keys_start();
void lodestar_browser_languages(char* out, int size);

int lodestar_audio_start(const char* dir);
void lodestar_audio_play(const char* clip, float volume);
int lodestar_audio_loop(const char* clip, float volume, int loop);
void lodestar_audio_mute(int voice, int muted);
void lodestar_audio_stop(int voice);
void lodestar_audio_suspend(int suspended);

void lodestar_fetch_start(double id, const char* url, int isImage, double maxBytes, int maxSide, int keptSide,
                          double totalSeconds);
void lodestar_fetch_cancel(double id);
double lodestar_fetch_peek(int* failed, int* bytes, int* width, int* height);
void lodestar_fetch_take(char* text, int textSize, unsigned char* rgba);

int lodestar_storage_available();
char* lodestar_storage_get(const char* key);
int lodestar_storage_set(const char* key, const char* value, char* why);
void lodestar_storage_remove(const char* key);

int lodestar_open_url(const char* url);
void lodestar_page_progress(const char* text, float fraction);
void lodestar_page_frame(int waitingSprites);  // after every frame drawn
void lodestar_page_scene(const char* name);    // a scene has loaded
void lodestar_page_leave();  // to the page before this one, as the browser's back button goes
void lodestar_page_ended(const char* why);
}
