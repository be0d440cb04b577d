namespace Engine {}
