#pragma once

// Process-wide flags of the render modes, false when the process starts. Views consult them; only
// the render dispatch and the render commands set them.
namespace RenderFlags {

// Views show their final state at once: no entrance or reveal animation.
inline bool assetRenderMode = false;
// A "--render…" run with "--light": the commands that follow the flag draw light.
inline bool renderLightAppearance = false;

}  // namespace RenderFlags
