#version 120
// Splits the channels: red shifted by +dv, blue by -dv.
uniform sampler2D tex;
uniform vec2 dv;
void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 c = texture2D(tex, st);
    gl_FragColor = vec4(texture2D(tex, st + dv).r, c.g, texture2D(tex, st - dv).b, c.a);
}
