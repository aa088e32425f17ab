#version 120
// Colour grading of the background: the hue turned by boost_hue, strong
// colours saturated, dull ones desaturated, light parts lightened, dark parts
// darkened. Alpha is 1; the growth mask is written into it afterwards.
uniform sampler2D tex;
uniform float boost_hue;
uniform float saturate_f;
uniform float desaturate_f;
uniform float lighten_f;
uniform float delighten_f;
vec3 rotateHue(vec3 c, float turns) {
    float a = turns * 6.2831853;
    vec3 k = vec3(0.57735026);
    return c * cos(a) + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cos(a));
}
vec3 grade(vec3 c) {
    vec3 col = rotateHue(c, boost_hue);
    float grey = dot(col, vec3(0.299, 0.587, 0.114));
    float chroma = max(max(col.r, col.g), col.b) - min(min(col.r, col.g), col.b);
    float sat = mix(desaturate_f, saturate_f, smoothstep(0.1, 0.5, chroma));
    col = vec3(grey) + (col - vec3(grey)) * sat;
    col *= mix(delighten_f, lighten_f, smoothstep(0.2, 0.8, grey));
    return col;
}
void main() {
    gl_FragColor = vec4(grade(texture2D(tex, gl_TexCoord[0].st).rgb), 1.0);
}
