#version 120
// A slowly turning, shimmering veil over the picture; its alpha (for
// source-alpha blending) follows the brightness of the texture and strength.
uniform sampler2D tex;
uniform float strength;
uniform float time;
void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 c = texture2D(tex, st);
    float shimmer = 0.5 + 0.5 * sin(time * 3.0 + (st.s + st.t) * 12.0);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float a = clamp(strength * (0.35 + 0.65 * grey) * (0.6 + 0.4 * shimmer), 0.0, 1.0);
    gl_FragColor = vec4(c.rgb * (0.8 + 0.4 * shimmer), a);
}
