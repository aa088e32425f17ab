#version 120
// Full-screen pass: the quad's corners are already in clip space.
void main() {
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = gl_Vertex;
}
