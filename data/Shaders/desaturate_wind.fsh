#version 120
// The background grading with a gust: inside an ellipse around center the
// picture is saturated by wind_sat and lightened by wind_lit. With both at 0
// it is the plain grading.
uniform sampler2D tex;
uniform float boost_hue;
uniform float saturate_f;
uniform float desaturate_f;
uniform float lighten_f;
uniform float delighten_f;
uniform float wind_sat;
uniform float wind_lit;
uniform vec2 center;
uniform vec2 radius;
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
    vec2 st = gl_TexCoord[0].st;
    vec3 col = grade(texture2D(tex, st).rgb);
    vec2 d = (st - center) / radius;
    float gust = exp(-dot(d, d) * 6.0);
    float grey = dot(col, vec3(0.299, 0.587, 0.114));
    col = vec3(grey) + (col - vec3(grey)) * (1.0 + wind_sat * gust);
    col *= 1.0 + wind_lit * gust * 0.5;
    gl_FragColor = vec4(col, 1.0);
}
