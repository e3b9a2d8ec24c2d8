// The floor of the start-up on this machine: what any program pays to show
// one frame the way the game does, with nothing of the engine. SDL's video
// start, a full-screen desktop-sized window, an OpenGL 3.3 core context, one
// clear and one swap. bench_startup times it exactly as it times the game.
#include <SDL.h>
#include <SDL_opengl.h>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* tmp_pWindow = SDL_CreateWindow("startup floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800,
                                             600, SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (tmp_pWindow == nullptr) return 1;
  SDL_GLContext tmp_Context = SDL_GL_CreateContext(tmp_pWindow);
  if (tmp_Context == nullptr) return 1;
  glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(tmp_pWindow);
  glFinish();
  SDL_GL_DeleteContext(tmp_Context);
  SDL_DestroyWindow(tmp_pWindow);
  SDL_Quit();
  return 0;
}
