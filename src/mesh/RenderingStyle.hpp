// The mesh renderer's drawing styles, in declaration order (values 0 to 5).
#pragma once

namespace mesh {

enum class RenderingStyle {
    Wireframe,
    Flatshading,
    CameraLight,
    Textured,
    WithShadows,
    FullDemoStyle,
};

}  // namespace mesh
