#version 120
// Sixteen taps in a small circle.
uniform sampler2D tex;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; i++) {
        float a = float(i) * 0.39269908;
        sum += texture2D(tex, gl_TexCoord[0].st + vec2(cos(a), sin(a) * 1.6) * 0.004);
    }
    gl_FragColor = sum / 16.0;
}
