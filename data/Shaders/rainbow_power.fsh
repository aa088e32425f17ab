#version 120
// Raises the picture to a power and, the further the power is from 1, tints it
// with a rainbow that turns around the centre.
uniform sampler2D tex;
uniform vec2 center;
uniform float power;
vec3 hue(float h) {
    return clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
}
void main() {
    vec4 c = texture2D(tex, gl_TexCoord[0].st);
    if (power == 1.0) { gl_FragColor = c; return; }
    vec3 p = pow(max(c.rgb, vec3(0.0)), vec3(power));
    vec2 d = gl_TexCoord[0].st - center;
    float angle = atan(d.y, d.x) / 6.2831853 + length(d) * 2.0;
    float amount = clamp(abs(power - 1.0), 0.0, 1.0) * 0.6;
    vec3 tinted = p * (0.4 + 1.2 * hue(angle));
    gl_FragColor = vec4(mix(p, tinted, amount), c.a);
}
