#version 120
// Boxes of the growing scene: eye-space position and normal for lighting,
// and the object position as the texture lookup.
varying vec3 eyePos;
varying vec3 eyeNormal;
varying vec3 objPos;
void main() {
    objPos = gl_Vertex.xyz;
    eyePos = (gl_ModelViewMatrix * gl_Vertex).xyz;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
