#version 120
// Adds the per-row colour of the deformation texture and shifts each row
// sideways by its brightness; a zero row leaves the picture unchanged.
uniform sampler2D tex;
uniform sampler1D deform;
void main() {
    vec2 st = gl_TexCoord[0].st;
    vec3 row = texture1D(deform, st.t).rgb;
    float shift = (row.r + row.g + row.b) * 0.04;
    vec4 c = texture2D(tex, vec2(st.s + shift, st.t));
    gl_FragColor = vec4(c.rgb + row, c.a);
}
