#version 120
// The boxes of ojjekt in inverted colours.
uniform sampler2D tex;
uniform float texscaling;
varying vec3 eyePos;
varying vec3 eyeNormal;
varying vec3 objPos;
void main() {
    vec3 n = normalize(eyeNormal);
    float light = 0.35 + 0.65 * abs(dot(n, normalize(-eyePos)));
    vec3 t = texture2D(tex, objPos.xy * texscaling + 0.5).rgb;
    gl_FragColor = vec4((vec3(1.0) - gl_Color.rgb * t) * light, 1.0);
}
