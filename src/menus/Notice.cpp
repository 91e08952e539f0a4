/*
 * Hands each line to NoticeLine, and reports any number of failed page opens as one line.
 */
#include "menus/Notice.h"

#include "engine/Api.h"

using namespace engine;

void Notice::Show(const std::string& text) { NoticeLine::Show(text, kSeconds); }

const std::string& Notice::Shown() { return NoticeLine::Text(); }

void Notice::SayFailedOpens() {
    if (OS::TakeFailedOpens() > 0) Show(StorePageFailed());
}
