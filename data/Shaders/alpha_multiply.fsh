#version 120
// Premultiplies the picture by its alpha channel (the growth mask) and makes it opaque.
uniform sampler2D tex;
void main() {
    vec4 c = texture2D(tex, gl_TexCoord[0].st);
    gl_FragColor = vec4(c.rgb * c.a, 1.0);
}
