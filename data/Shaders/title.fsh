#version 120
// The title pictures: hue turned by hue_offset, saturation and lightness pulsed.
uniform sampler2D tex;
uniform float hue_offset;
uniform float saturation;
uniform float lightness;
vec3 rotateHue(vec3 c, float turns) {
    float a = turns * 6.2831853;
    vec3 k = vec3(0.57735026);
    return c * cos(a) + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cos(a));
}
void main() {
    vec4 c = texture2D(tex, gl_TexCoord[0].st);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 col = rotateHue(c.rgb, hue_offset);
    col = mix(vec3(grey), col, saturation);
    col *= 0.75 + 0.35 * lightness;
    gl_FragColor = vec4(col, 1.0);
}
