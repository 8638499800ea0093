/*
 * Shows 32-bit pixel frames in a desktop window through one streaming texture. open makes window,
 * renderer and texture in that order, each needing the one before, and present uploads a full
 * frame that SDL stretches to the window. The destructor takes the three down in reverse and gives
 * back the video subsystem.
 */
#include "platform/screen/BareSdlPresenter.h"

#include <SDL.h>

namespace plat::screen {

std::unique_ptr<BareSdlPresenter> BareSdlPresenter::open(int width, int height, int scale, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Made only once the video subsystem is up, so the destructor's SDL_QuitSubSystem has its
    // matching init even when a later step fails.
    std::unique_ptr<BareSdlPresenter> presenter(new BareSdlPresenter());
    // "0" asks for nearest-pixel scaling, which keeps enlarged pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    auto* window = SDL_CreateWindow("bare frame", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
                                    height * scale, 0);
    presenter->window_ = window;
    auto* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    presenter->renderer_ = renderer;
    presenter->texture_ =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height)
                 : nullptr;
    if (!presenter->texture_) {
        *why = std::string("the window cannot be drawn: ") + SDL_GetError();
        return nullptr;
    }
    return presenter;
}

BareSdlPresenter::~BareSdlPresenter() {
    if (texture_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
    }
    if (renderer_) {
        SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
    }
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BareSdlPresenter::present(const uint32_t* pixels, int pitch) {
    auto* renderer = static_cast<SDL_Renderer*>(renderer_);
    SDL_UpdateTexture(static_cast<SDL_Texture*>(texture_), nullptr, pixels, pitch);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, static_cast<SDL_Texture*>(texture_), nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

}  // namespace plat::screen
