#pragma once

// Process-wide flags of the render modes, false when the process starts. Views consult them; only
// the render dispatch and the render commands set them.
namespace RenderFlags {

// Views show their final state at once: no entrance or reveal animation.
inline bool assetRenderMode = false;
// `renderLight`: set once by the program entry when a word of the command line begins "--render",
// to whether "--light" is present too; the view renderers draw light when it is set.
inline bool renderLight = false;
// `renderingImage`: the render modes are drawing views into images (set before they draw, never
// cleared). A control that stands for a live pop-up (a pull-down menu) draws a still picture then.
inline bool renderingImage = false;
// `renderDetailsOpen`: the render modes that draw the panel set it when a scene asks for every
// section open: the Mac tab's battery details then start expanded and their flag is never stored.
inline bool renderDetailsOpen = false;

}  // namespace RenderFlags
