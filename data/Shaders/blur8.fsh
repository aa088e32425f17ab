#version 120
// Eight taps along dv.
uniform sampler2D tex;
uniform vec2 dv;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; i++) sum += texture2D(tex, gl_TexCoord[0].st + dv * (float(i) - 3.5));
    gl_FragColor = sum / 8.0;
}
