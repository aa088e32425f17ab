#version 120
// Sixteen taps along dv, scaled by fade.
uniform sampler2D tex;
uniform vec2 dv;
uniform float fade;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; i++) sum += texture2D(tex, gl_TexCoord[0].st + dv * (float(i) - 7.5));
    gl_FragColor = sum / 16.0 * fade;
}
